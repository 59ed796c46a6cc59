// The one reader of decimal numbers: what it takes, and how it holds values
// beyond 32 bits for the callers that keep them at the edge or refuse them.

#include <gtest/gtest.h>

#include <climits>

#include "board/text_stream.h"

namespace {

TEST(ReadDecimal, TakesSignAndDigitsAndHoldsOverflowAtTheEdge) {
    const struct {
        const char *text;
        size_t length;
        bool digits;
        int32_t value;
        bool overflow;
    } cases[] = {
        {"123 4", 3, true, 123, false},
        {"+7x", 2, true, 7, false},
        {"-2147483648", 11, true, INT32_MIN, false},
        {"2147483647", 10, true, INT32_MAX, false},
        {"2147483648", 10, true, INT32_MAX, true},
        {"-2147483649", 11, true, INT32_MIN, true},
        {"99999999999999999999999999", 26, true, INT32_MAX, true},
        {"-", 1, false, 0, false}, // the sign is taken even without digits
        {"x1", 0, false, 0, false},
        {"", 0, false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const DecimalNumber number = read_decimal(c.text, 0);
        EXPECT_EQ(number.length, c.length);
        EXPECT_EQ(number.digits, c.digits);
        EXPECT_EQ(number.value, c.value);
        EXPECT_EQ(number.overflow, c.overflow);
    }
}

TEST(ReadDecimal, TheStreamRefusesWhatOverflowsAndEverythingAfterIt) {
    TextStream in("12 2147483648 5");
    int32_t value = -1;
    ASSERT_TRUE(in.read_int(value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(in.read_int(value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(in.read_int(value));
}

} // namespace
