// String values reuse the strings that released values leave on their thread. These tests check
// that a reused string carries nothing of its past, and that a string value may still be made
// and released while its thread ends, after the library freed what it kept there (the sanitizer
// builds report a freed string that is touched again).

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using LVR = LVRUTLExpression;

TEST(ExprStringRecycling, AReusedStringHoldsOnlyItsNewText) {
    LVRUTLExprValue* chain = nullptr;
    const std::string longText(200, 'x');
    const std::string tooLongToKeep(5000, 'y');
    for (const std::string& released : {longText, tooLongToKeep, std::string()}) {
        SCOPED_TRACE(released.size());
        LVR::ExprValueDelete(LVR::ExprValueNewString(released.c_str(), &chain), &chain);

        LVRUTLExprValue* shorter = LVR::ExprValueNewString("ab", &chain);
        EXPECT_EQ(LVR::ExprValueString(shorter), "ab");
        LVR::ExprValueDelete(shorter, &chain);

        LVRUTLExprValue* empty = LVR::ExprValueNewString("", &chain);
        EXPECT_EQ(LVR::ExprValueString(empty).GetLengthInByte(), 0);
        EXPECT_FALSE(LVR::ExprValueBool(empty));
        LVR::ExprValueDelete(empty, &chain);

        // A record that changes type and back gets a string of its own again.
        LVRUTLExprValue* changing = LVR::ExprValueNewString("first", &chain);
        LVR::ExprValueSetInt(changing, 7);
        LVR::ExprValueSetString(changing, "second");
        EXPECT_EQ(LVR::ExprValueString(changing), "second");
        LVR::ExprValueDelete(changing, &chain);
    }
    LVR::ExprCleanup(&chain);
    EXPECT_EQ(chain, nullptr);
}

TEST(ExprStringRecycling, EvaluationsThatReuseStringsGiveTheirOwnTexts) {
    LVRUTL_EXPR* tree = nullptr;
    const char* text = "strcat(substr(\"abcdefghij\", 0, 3), \"-\", 12, \"-\", 1 < 2)";
    ASSERT_TRUE(LVR::ExprValidate(nullptr, nullptr, &text, &tree));
    LVRUTLExprValue* chain = nullptr;
    ZURUnicodeString out("an earlier and longer text than the result");
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(LVR::ExprEvalString(nullptr, nullptr, tree, out, &chain));
        EXPECT_EQ(out, "abc-12-true");
    }
    LVR::ExprCleanup(&chain);
    LVR::ExprDestroy(nullptr, nullptr, tree);
}

// Holds a string value until its thread ends; set up before the library keeps any string on
// the thread, so that it is released after the library has freed what it kept.
struct HeldUntilThreadEnd {
    ~HeldUntilThreadEnd() {
        LVR::ExprValueDelete(value, &chain);
        LVR::ExprCleanup(&chain);
    }
    LVRUTLExprValue* chain = nullptr;
    LVRUTLExprValue* value = nullptr;
};

TEST(ExprStringRecycling, StringsReleasedWhileTheirThreadEndsAreFreed) {
    std::thread([] {
        thread_local HeldUntilThreadEnd held;
        held.value =
            LVR::ExprValueNewString("released after the thread's own cleanup", &held.chain);
        LVRUTLExprValue* kept = LVR::ExprValueNewString("kept for the thread", &held.chain);
        LVR::ExprValueDelete(kept, &held.chain);
        EXPECT_EQ(LVR::ExprValueString(held.value), "released after the thread's own cleanup");
    }).join();
}

}  // namespace
