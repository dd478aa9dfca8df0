#pragma once

namespace blockfall::tools {

// Zero-delay-feedback state-variable filter (the trapezoidal form): stays
// stable while the cutoff sweeps every sample, which the falling and rising
// filter sweeps of the sound scripts do.
class StateVariableFilter {
public:
    enum class Mode { Lowpass, Highpass, Bandpass };

    StateVariableFilter(Mode mode, double sampleRate) : mode(mode), sampleRate(sampleRate) {}

    // Cutoff is clamped below Nyquist; q > 0 (0.707 is flat, higher rings).
    void Set(double cutoff, double q);
    double Process(double input);

private:
    Mode mode;
    double sampleRate;
    double k = 1.414;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double ic1 = 0.0;
    double ic2 = 0.0;
};

}  // namespace blockfall::tools
