/*
 * Checks how a floating-point value is written in exponent form: one digit before the point, an
 * exponent padded to three digits, and no padding for values that have no exponent.
 */
#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumberTextTest, ExponentHasAtLeastThreeDigits)
{
    struct Case {
        double value;
        int precision;
        bool upper;
        const char* want;
    };
    // Rounding can carry into the exponent: 999.999 at two decimals becomes 10.00e2 and so
    // 1.00e+003. A precision of -1 gives no decimals, where printf itself would fall back to six.
    const Case cases[] = {
        {1.0e6, 2, false, "1.00e+006"},
        {5.0e7, 2, false, "5.00e+007"},
        {0.01, 2, true, "1.00E-002"},
        {0.001, 2, true, "1.00E-003"},
        {0.0, 2, false, "0.00e+000"},
        {-2.5e7, 2, false, "-2.50e+007"},
        {1.0e-100, 2, false, "1.00e-100"},
        {1.5e300, 2, true, "1.50E+300"},
        {123456.0, 0, false, "1e+005"},
        {999.999, 2, false, "1.00e+003"},
        {3.14159, 4, false, "3.1416e+000"},
        {2.0, -1, false, "2e+000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::FormatExponent(c.value, c.precision, c.upper), c.want) << c.value;
}

TEST(NumberTextTest, InfinityAndNanAreLeftAsPrintfWritesThem)
{
    EXPECT_EQ(base::FormatExponent(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(base::FormatExponent(-std::numeric_limits<double>::infinity(), 2, true), "-INF");
    EXPECT_EQ(base::FormatExponent(std::nan("")), "nan");
}

} // namespace
