/*
 * Checks that LVRUTLProcess gives the process and thread ids as decimal text, stable within a
 * thread and different between two threads.
 */
#include "LVRUTLCommon/files/LVRUTLProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>

namespace {

TEST(LVRUTLProcess, PidIsTheProcessIdentifierInDecimal) {
    EXPECT_EQ(std::string(LVRUTLProcess::getPidToString().ConvertToChar()),
              std::to_string(::getpid()));
    EXPECT_EQ(LVRUTLProcess::getPidToString(), LVRUTLProcess::getPidToString());
}

TEST(LVRUTLProcess, TidDiffersBetweenThreadsAndIsDecimal) {
    const ZURUnicodeString mine = LVRUTLProcess::getTidToString();
    ZURUnicodeString other;
    // The first thread waits in join, so its id is still taken while the second one runs.
    std::thread([&other] { other = LVRUTLProcess::getTidToString(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, LVRUTLProcess::getTidToString());
    const std::string digits = mine.ConvertToChar();
    // Needed because find_first_not_of finds nothing in an empty string either.
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
