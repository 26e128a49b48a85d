// What both adapters promise alike: every kind comes back as written, a missing key answers -1
// and leaves the out-parameters alone, and buffers of every length at the Base64 group edges
// come back whole. The JSON values travel through text: written, printed, parsed, read.
#include "LVRUTLCommon/adapters/LVRUTLJsonAdapter.h"
#include "LVRUTLCommon/adapters/LVRUTLParametersAdapter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LVRUTLCommon/platform/CSIParameters.h"
#include "LVRUTLCommon/platform/JSONJIStream.h"
#include "LVRUTLCommon/platform/JSONJOStream.h"

namespace {

// The two containers give the typed tests one shape: an Adapter, a name, a side to write to and a
// side to read from. Here the sides are different streams, with JSON text between them.
struct JsonContainer {
    using Adapter = LVRUTLJsonAdapter;
    static constexpr const char* kName = "Json";
    JSON::JOStream written;
    JSON::JIStream parsed;

    JSON::JOStream& ForWriting() { return written; }
    // Parses what has been written up to this call, so a test has to finish its writes first.
    // EXPECT is used because ASSERT needs a function that returns void.
    const JSON::JIStream& ForReading() {
        EXPECT_TRUE(parsed.Parse(written.ToString(), /*strict=*/true));
        return parsed;
    }
};

struct ParametersContainer {
    using Adapter = LVRUTLParametersAdapter;
    static constexpr const char* kName = "Parameters";
    CSI::Parameters parameters;

    CSI::Parameters& ForWriting() { return parameters; }
    const CSI::Parameters& ForReading() { return parameters; }
};

template <typename Container>
class AdaptersRoundTrip : public ::testing::Test {
protected:
    Container container;
};

using Containers = ::testing::Types<JsonContainer, ParametersContainer>;
// Names the instances AdaptersRoundTrip/Json and AdaptersRoundTrip/Parameters; without it
// googletest would number them 0 and 1.
struct ContainerName {
    template <typename Container>
    static std::string GetName(int /*index*/) {
        return Container::kName;
    }
};
TYPED_TEST_SUITE(AdaptersRoundTrip, Containers, ContainerName);

// The literal is split because a hex escape takes as many hex digits as follow: \x9f directly
// before e would be read as \x9fe. The text has two-byte UTF-8 characters as well as the quote,
// backslash, tab and newline that JSON must escape.
const ZURUnicodeString kText =
    "gr\xc3\xbc\xc3\x9f"
    "e \"quoted\" \\ tab\t line\n";

TYPED_TEST(AdaptersRoundTrip, EveryKindComesBackAsWritten) {
    using Adapter = typename TypeParam::Adapter;
    auto& out = this->container.ForWriting();
    Adapter::WriteBool(out, "bool", true);
    Adapter::WriteInt(out, "int.min", INT_MIN);
    Adapter::WriteInt(out, "int.max", INT_MAX);
    // ULLONG_MAX is above 2^53, so a path through a double would round 18446744073709551615 to
    // 2^64 and the comparison below would fail.
    Adapter::WriteUint64(out, "uint64", ULLONG_MAX);
    // 0.1 has no exact binary form and is compared with EXPECT_EQ, so the printed text has to
    // carry enough digits to give back the same double.
    Adapter::WriteDouble(out, "double", 0.1);
    // The negative double closest to zero, a subnormal: a reader that flushed it to zero would be
    // noticed.
    Adapter::WriteDouble(out, "double.tiny", -4.9e-324);
    Adapter::WriteString(out, "string", kText);
    Adapter::WriteBoolArray(out, "bools", {true, false, true});
    Adapter::WriteIntArray(out, "ints", {INT_MIN, 0, INT_MAX});
    // An empty array is stored as a present key: its read must answer 0 and clear the 7 already in
    // noInts.
    Adapter::WriteIntArray(out, "ints.empty", {});
    Adapter::WriteDoubleArray(out, "doubles", {0.1, -2.5e-300, 1e300});
    Adapter::WriteStringArray(out, "strings", {"a", "", kText});

    const auto& in = this->container.ForReading();
    bool b = false;
    int iMin = 0;
    int iMax = 0;
    unsigned long long u = 0;
    double d = 0;
    double tiny = 0;
    ZURUnicodeString s = "old";
    // Arrays already holding elements: a read replaces them.
    std::vector<bool> bools = {false};
    std::vector<int> ints = {7, 7};
    std::vector<int> noInts = {7};
    std::vector<double> doubles = {7};
    std::vector<ZURUnicodeString> strings = {"x", "y", "z"};
    EXPECT_EQ(Adapter::ReadBool(in, "bool", b), 0);
    EXPECT_EQ(Adapter::ReadInt(in, "int.min", iMin), 0);
    EXPECT_EQ(Adapter::ReadInt(in, "int.max", iMax), 0);
    EXPECT_EQ(Adapter::ReadUint64(in, "uint64", u), 0);
    EXPECT_EQ(Adapter::ReadDouble(in, "double", d), 0);
    EXPECT_EQ(Adapter::ReadDouble(in, "double.tiny", tiny), 0);
    EXPECT_EQ(Adapter::ReadString(in, "string", s), 0);
    EXPECT_EQ(Adapter::ReadBoolArray(in, "bools", bools), 0);
    EXPECT_EQ(Adapter::ReadIntArray(in, "ints", ints), 0);
    EXPECT_EQ(Adapter::ReadIntArray(in, "ints.empty", noInts), 0);
    EXPECT_EQ(Adapter::ReadDoubleArray(in, "doubles", doubles), 0);
    EXPECT_EQ(Adapter::ReadStringArray(in, "strings", strings), 0);

    EXPECT_TRUE(b);
    EXPECT_EQ(iMin, INT_MIN);
    EXPECT_EQ(iMax, INT_MAX);
    EXPECT_EQ(u, ULLONG_MAX);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(tiny, -4.9e-324);
    EXPECT_EQ(s, kText);
    EXPECT_EQ(bools, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ints, (std::vector<int>{INT_MIN, 0, INT_MAX}));
    EXPECT_TRUE(noInts.empty());
    EXPECT_EQ(doubles, (std::vector<double>{0.1, -2.5e-300, 1e300}));
    EXPECT_EQ(strings, (std::vector<ZURUnicodeString>{"a", "", kText}));
}

TYPED_TEST(AdaptersRoundTrip, AMissingKeyAnswersMinusOneAndLeavesTheOutputsAlone) {
    using Adapter = typename TypeParam::Adapter;
    // One other key is present, so the reads miss inside a container that is not empty.
    Adapter::WriteInt(this->container.ForWriting(), "present", 1);
    const auto& in = this->container.ForReading();
    const ZURUnicodeString key = "absent";

    // The starting values differ from what a reset would leave, so an output cleared on a miss
    // would be caught; data points at a local for the same reason.
    bool b = true;
    int i = 7;
    unsigned long long u = 7;
    double d = 7;
    ZURUnicodeString s = "kept";
    std::vector<bool> bools = {true};
    std::vector<int> ints = {7};
    std::vector<double> doubles = {7};
    std::vector<ZURUnicodeString> strings = {"kept"};
    int marker = 0;
    const void* data = &marker;
    unsigned long long size = 7;
    EXPECT_EQ(Adapter::ReadBool(in, key, b), -1);
    EXPECT_EQ(Adapter::ReadInt(in, key, i), -1);
    EXPECT_EQ(Adapter::ReadUint64(in, key, u), -1);
    EXPECT_EQ(Adapter::ReadDouble(in, key, d), -1);
    EXPECT_EQ(Adapter::ReadString(in, key, s), -1);
    EXPECT_EQ(Adapter::ReadBoolArray(in, key, bools), -1);
    EXPECT_EQ(Adapter::ReadIntArray(in, key, ints), -1);
    EXPECT_EQ(Adapter::ReadDoubleArray(in, key, doubles), -1);
    EXPECT_EQ(Adapter::ReadStringArray(in, key, strings), -1);
    EXPECT_EQ(Adapter::ReadBuffer(in, key, data, size), -1);

    EXPECT_TRUE(b);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(u, 7U);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(bools, std::vector<bool>{true});
    EXPECT_EQ(ints, std::vector<int>{7});
    EXPECT_EQ(doubles, std::vector<double>{7});
    EXPECT_EQ(strings, std::vector<ZURUnicodeString>{"kept"});
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, 7U);
}

// Lengths at every edge of a three-byte group, and one of many groups, with every byte value.
TYPED_TEST(AdaptersRoundTrip, BuffersComeBackWhole) {
    using Adapter = typename TypeParam::Adapter;
    const std::size_t lengths[] = {0, 1, 2, 3, 1000};
    std::string bytes(1000, '\0');
    // The bytes count down from 0xFF: length 1 holds FF, length 3 holds FF FE FD, and byte 255 is
    // 0. With 1000 bytes the last group is partial, as 1000 = 333 * 3 + 1.
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(255 - k % 256);
    auto& out = this->container.ForWriting();
    for (std::size_t length : lengths)
        Adapter::WriteBuffer(out, std::to_string(length).c_str(), bytes.data(), length);

    const auto& in = this->container.ForReading();
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        const void* data = nullptr;
        unsigned long long size = 99;
        ASSERT_EQ(Adapter::ReadBuffer(in, std::to_string(length).c_str(), data, size), 0);
        ASSERT_EQ(size, length);
        // An empty buffer may come back with a null pointer, which memcmp must not be given even
        // for length 0.
        if (length > 0) {
            EXPECT_EQ(std::memcmp(data, bytes.data(), length), 0);
        }
        // The release goes through the adapter because ownership differs: the Parameters adapter
        // lends the container's bytes, so the test cannot free them itself.
        Adapter::FreeBuffer(data);
    }
    Adapter::FreeBuffer(nullptr);
}

}  // namespace
