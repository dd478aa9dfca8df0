/*
 * Set turns cutoff and q into coefficients; Process advances two state values by one sample and
 * picks the output for the mode.
 */
#include "StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace blockfall::tools {

void StateVariableFilter::Set(double cutoff, double q) {
    // The tangent below blows up at half the sample rate, so the cutoff stops short of it.
    cutoff = std::clamp(cutoff, 10.0, sampleRate * 0.45);
    double g = std::tan(std::numbers::pi * cutoff / sampleRate);
    k = 1.0 / std::max(q, 0.05);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

double StateVariableFilter::Process(double v0) {
    double v3 = v0 - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    switch (mode) {
        case Mode::Lowpass: return v2;
        case Mode::Highpass: return v0 - k * v1 - v2;
        case Mode::Bandpass: break;
    }
    return v1;
}

}  // namespace blockfall::tools
