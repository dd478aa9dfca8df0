/*
 * Renders one note sample by sample, with each stage feeding the next. Bend and vibrato set the
 * frequency, which advances a running phase; the oscillator reads that phase, shifted by FM, and
 * its output passes through the filters, then drive, then the envelope and tremolo level. Phase,
 * modulator phase, filter memory and the random generator carry over from sample to sample, so
 * samples must be made in order. They are local to one call, so notes share no state.
 */
#include "Voice.h"

#include "Random.h"
#include "StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace blockfall::tools {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
// Shortest attack and release (seconds): anything faster clicks.
constexpr double MIN_EDGE = 0.002;
// Filter coefficients are recomputed this often (samples); sweeps stay smooth.
constexpr int FILTER_UPDATE = 8;

// Removes the step of a hard edge at phase 0 (polyBLEP), which keeps square
// and saw waves from aliasing into a harsh fizz at high notes.
double PolyBlep(double t, double dt) {
    // Just after the edge the correction runs from -1 at t = 0 to 0 at t = dt; just before it,
    // from 0 up to 1. Added to a square's -1 to 1 jump, both sides meet at 0. With dt = 0 neither
    // branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Wraps into one cycle for negative input too, as FM can push the phase below 0: -0.25 becomes
// 0.75.
double Frac(double x) { return x - std::floor(x); }

double Eased(double u, Instrument::Ease ease) {
    // Clamping makes a finished glide stay at its target through the rest of the note.
    u = std::clamp(u, 0.0, 1.0);
    switch (ease) {
        case Instrument::Ease::In: return u * u;
        case Instrument::Ease::Out: return 1.0 - (1.0 - u) * (1.0 - u);
        case Instrument::Ease::Linear: break;
    }
    return u;
}

StateVariableFilter::Mode ModeOf(Instrument::Filter::Kind kind) {
    switch (kind) {
        case Instrument::Filter::Kind::Highpass: return StateVariableFilter::Mode::Highpass;
        case Instrument::Filter::Kind::Bandpass: return StateVariableFilter::Mode::Bandpass;
        case Instrument::Filter::Kind::Lowpass: break;
    }
    return StateVariableFilter::Mode::Lowpass;
}

}  // namespace

double Voice::Envelope(const Instrument& in, double t, double gate) {
    // Level while the note is held: linear attack to 1, then a squared fall to sustain. The
    // release reuses it to find its starting level.
    auto held = [&](double time) {
        double attack = std::max(in.attack, MIN_EDGE);
        if (time < attack) {
            return time / attack;
        }
        time -= attack;
        if (in.decay > 0.0 && time < in.decay) {
            double u = 1.0 - time / in.decay;
            return in.sustain + (1.0 - in.sustain) * u * u;
        }
        return in.sustain;
    };
    if (t < 0.0) {
        return 0.0;
    }
    if (t < gate) {
        return held(t);
    }
    double release = std::max(in.release, MIN_EDGE);
    double r = (t - gate) / release;
    if (r >= 1.0) {
        return 0.0;
    }
    // Release starts from the level reached at the gate, so a note let go mid-attack doesn't jump.
    // With attack 0.1 and gate 0.05 it starts at 0.5 and is at 0.125 halfway through.
    return held(gate) * (1.0 - r) * (1.0 - r);
}

std::vector<float> Voice::Render(const Instrument& in, double hz, double gate, double velocity, uint64_t seed, int sampleRate) {
    gate = std::max(gate, 0.0);
    double length = gate + std::max(in.release, MIN_EDGE);
    size_t count = static_cast<size_t>(std::ceil(length * sampleRate));
    std::vector<float> out(count, 0.0f);

    Random random(seed);
    std::vector<StateVariableFilter> filters;
    for (const auto& spec : in.filters) {
        filters.emplace_back(ModeOf(spec.kind), sampleRate);
    }
    // A glide or FM time of zero or less means the sweep spans the whole gate.
    double glideTime = in.glide > 0.0 ? in.glide : std::max(gate, MIN_EDGE);
    double fmTime = in.fmTime > 0.0 ? in.fmTime : std::max(gate, MIN_EDGE);
    double phase = 0.0;
    double modPhase = 0.0;
    double held = 0.0;  // current level of the crunch wave
    // Dividing by tanh(drive) keeps an input of 1 at 1, however hard the drive.
    double drive = in.drive > 0.0 ? std::tanh(in.drive) : 1.0;

    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // The offset is in semitones: a bend of 12 ends at twice hz.
        double semis = in.bend * Eased(t / glideTime, in.glideEase);
        if (in.vibratoDepth > 0.0 && t >= in.vibratoDelay) {
            double since = t - in.vibratoDelay;
            // Vibrato fades in over a time equal to its delay: with a delay of 0.2 s it starts at
            // 0.2 and is full at 0.4.
            double fade = in.vibratoDelay > 0.0 ? std::min(since / in.vibratoDelay, 1.0) : 1.0;
            semis += in.vibratoDepth * fade * std::sin(TAU * in.vibratoRate * since);
        }
        double freq = hz * std::pow(2.0, semis / 12.0);
        double dt = std::clamp(freq / sampleRate, 0.0, 0.5);

        double pm = 0.0;
        if (in.fmRatio > 0.0) {
            double u = std::clamp(t / fmTime, 0.0, 1.0);
            double index = in.fmIndex + (in.fmIndexEnd - in.fmIndex) * u;
            // The index is in radians, so dividing by TAU turns it into cycles, the unit of phase.
            // The offset never enters phase itself, so it can't build up.
            pm = index * std::sin(TAU * modPhase) / TAU;
            modPhase = Frac(modPhase + in.fmRatio * freq / sampleRate);
        }

        double p = Frac(phase + pm);
        double v = 0.0;
        switch (in.wave) {
            case Instrument::Wave::Sine: v = std::sin(TAU * p); break;
            case Instrument::Wave::Triangle:
                // Shifted a quarter cycle so every wave starts at zero.
                v = 1.0 - 4.0 * std::abs(Frac(p + 0.25) - 0.5);
                break;
            case Instrument::Wave::Square: {
                double duty =
                    std::clamp(in.duty + (in.dutyEnd - in.duty) * std::clamp(t / std::max(gate, MIN_EDGE), 0.0, 1.0), 0.02, 0.98);
                v = p < duty ? 1.0 : -1.0;
                v += PolyBlep(p, dt);
                v -= PolyBlep(Frac(p - duty), dt);
                // The pulse averages 2 * duty - 1: at duty 0.25 that is -0.5, so the levels become
                // 1.5 and -0.5.
                v -= 2.0 * duty - 1.0;  // keep a narrow pulse centred on zero
                break;
            }
            case Instrument::Wave::Saw: {
                double q = Frac(p + 0.5);
                v = 2.0 * q - 1.0 - PolyBlep(q, dt);
                break;
            }
            case Instrument::Wave::Noise: v = random.Uniform() * 2.0 - 1.0; break;
            case Instrument::Wave::Crunch:
                // Draws a new level once per cycle, so pitch sets how long each is held: about 100
                // samples at 441 Hz and a rate of 44100.
                if (i == 0 || phase + dt >= 1.0) {
                    held = random.Uniform() * 2.0 - 1.0;
                }
                v = held;
                break;
        }
        phase = Frac(phase + dt);

        if (!filters.empty()) {
            // Sample 0 passes this test, so every filter has its coefficients before it first
            // runs.
            if (i % FILTER_UPDATE == 0) {
                for (size_t f = 0; f < filters.size(); ++f) {
                    const auto& spec = in.filters[f];
                    double over = spec.over > 0.0 ? spec.over : length;
                    double u = std::clamp(t / over, 0.0, 1.0);
                    // Sweeps by equal ratios, which needs from and to above zero: 200 to 3200 is
                    // at 800 halfway.
                    double cutoff = spec.from * std::pow(spec.to / spec.from, u);
                    filters[f].Set(cutoff, spec.q);
                }
            }
            for (auto& filter : filters) {
                v = filter.Process(v);
            }
        }
        if (in.drive > 0.0) {
            v = std::tanh(in.drive * v) / drive;
        }
        double level = Envelope(in, t, gate) * in.volume * velocity;
        if (in.tremoloDepth > 0.0) {
            // Swings between 1 and 1 - tremoloDepth, starting at 1 because cos(0) is 1.
            level *= 1.0 - in.tremoloDepth * (0.5 - 0.5 * std::cos(TAU * in.tremoloRate * t));
        }
        out[i] = static_cast<float>(v * level);
    }
    return out;
}

}  // namespace blockfall::tools
