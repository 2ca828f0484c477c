#include "vector_import/shapes/general_utilities.h"

#include "vector_import/shapes/float_math.h"

float GeneralUtilities::AngleBetweenVectors(glm::vec2 u, glm::vec2 v) {
    using Meshform::FloatMath;
    const float sign = u.x * v.y - u.y * v.x > 0 ? 1.0f : -1.0f;
    const float lengths = FloatMath::Sqrt(u.x * u.x + u.y * u.y) * FloatMath::Sqrt(v.x * v.x + v.y * v.y);
    float cosine = (u.x * v.x + u.y * v.y) / lengths;
    // Written out rather than std::clamp so that a NaN stays a NaN.
    if (cosine < -1.0f) {
        cosine = -1.0f;
    } else if (cosine > 1.0f) {
        cosine = 1.0f;
    }
    return sign * FloatMath::Acos(cosine);
}
