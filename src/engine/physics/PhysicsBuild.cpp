#include "engine/physics/PhysicsBuild.h"

#include <box2d/box2d.h>

#include <cfloat>

namespace engine {

std::string PhysicsBuild::PhysicsVersion() {
    // NOTE: Box2D 2.4.1 still reports 2.4.0 in b2_version, so the version of
    // the package the build linked (pkg-config's, src/CMakeLists.txt) goes
    // first; the library's own record serves a build made without it.
#if defined(BLOCKFALL_BOX2D_VERSION)
    return std::string("box2d-") + BLOCKFALL_BOX2D_VERSION;
#else
    return "box2d-" + std::to_string(b2_version.major) + "." + std::to_string(b2_version.minor) + "." +
           std::to_string(b2_version.revision);
#endif
}

std::string PhysicsBuild::FloatMode() {
#if defined(__x86_64__) && defined(__SSE2_MATH__)
    std::string mode = "x86_64-sse2";
#elif defined(__x86_64__)
    std::string mode = "x86_64-x87";
#elif defined(__i386__) && defined(__SSE2_MATH__)
    std::string mode = "i386-sse2";
#elif defined(__i386__)
    std::string mode = "i386-x87";
#elif defined(__aarch64__)
    std::string mode = "aarch64";
#elif defined(__arm__) && defined(__ARM_FP)
    std::string mode = "arm-vfp";
#elif defined(__arm__)
    std::string mode = "arm-soft";
#else
    std::string mode = "other";
#endif
    // Intermediates wider than float (x87, some compilers' excess precision)
    // round differently from builds that keep them in float.
    if (FLT_EVAL_METHOD != 0) mode += "-eval" + std::to_string(FLT_EVAL_METHOD);
        // No compiler tells contraction by a macro: the build defines this beside
        // its -ffp-contract=off (CMakeLists.txt).
#if defined(BLOCKFALL_FP_CONTRACT_OFF)
    mode += ",fp-contract=off";
#else
    mode += ",fp-contract=default";
#endif
#if defined(__FAST_MATH__)
    mode += ",fast-math";
#endif
    return mode;
}

}  // namespace engine
