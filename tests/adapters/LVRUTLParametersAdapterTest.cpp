/*
 * Checks that the adapter passes on the read statuses of CSI::Parameters unchanged, and pins down
 * two more rules: empty strings are not written, and buffers are lent, not copied. The status test
 * is driven by a table: EveryKind stores one value per kind under the kind's name, and each row of
 * kReads reads a key once through the adapter and once directly. The names in the table and the
 * keys in EveryKind therefore have to stay in step.
 */
#include "LVRUTLCommon/adapters/LVRUTLParametersAdapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "LVRUTLCommon/platform/CSIParameters.h"

namespace {

using Adapter = LVRUTLParametersAdapter;

// One read through the adapter and the same read on the container itself.
struct ReadCase {
    const char* kind;  // also the key its value is stored under
    // Plain function pointers suffice because the lambdas in the table capture nothing; each keeps
    // its output in a local, and just the status is compared.
    std::int32_t (*viaAdapter)(const CSI::Parameters& p, const char* key);
    std::int32_t (*direct)(const CSI::Parameters& p, const char* key);
};

// Neighbouring rows, and the last and the first, have to be of different kinds, because the test
// takes the next row's key as the one of another type. A new row also needs a value in EveryKind,
// or its found case would answer kMissingKey.
const ReadCase kReads[] = {
    {"Bool",
     [](const CSI::Parameters& p, const char* key) {
         bool v = false;
         return Adapter::ReadBool(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         bool v = false;
         return p.ReadBool(key, v);
     }},
    {"Int",
     [](const CSI::Parameters& p, const char* key) {
         int v = 0;
         return Adapter::ReadInt(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         int v = 0;
         return p.ReadInt32(key, v);
     }},
    {"Uint64",
     [](const CSI::Parameters& p, const char* key) {
         unsigned long long v = 0;
         return Adapter::ReadUint64(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         unsigned long long v = 0;
         return p.ReadUint64(key, v);
     }},
    {"Double",
     [](const CSI::Parameters& p, const char* key) {
         double v = 0;
         return Adapter::ReadDouble(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         double v = 0;
         return p.ReadDouble(key, v);
     }},
    {"String",
     [](const CSI::Parameters& p, const char* key) {
         ZURUnicodeString v;
         return Adapter::ReadString(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         ZURUnicodeString v;
         return p.ReadString(key, v);
     }},
    {"BoolArray",
     [](const CSI::Parameters& p, const char* key) {
         std::vector<bool> v;
         return Adapter::ReadBoolArray(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         std::vector<bool> v;
         return p.ReadBoolArray(key, v);
     }},
    {"IntArray",
     [](const CSI::Parameters& p, const char* key) {
         std::vector<int> v;
         return Adapter::ReadIntArray(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         std::vector<int> v;
         return p.ReadInt32Array(key, v);
     }},
    {"DoubleArray",
     [](const CSI::Parameters& p, const char* key) {
         std::vector<double> v;
         return Adapter::ReadDoubleArray(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         std::vector<double> v;
         return p.ReadDoubleArray(key, v);
     }},
    {"StringArray",
     [](const CSI::Parameters& p, const char* key) {
         std::vector<ZURUnicodeString> v;
         return Adapter::ReadStringArray(p, key, v);
     },
     [](const CSI::Parameters& p, const char* key) {
         std::vector<ZURUnicodeString> v;
         return p.ReadStringArray(key, v);
     }},
    {"Buffer",
     [](const CSI::Parameters& p, const char* key) {
         const void* data = nullptr;
         unsigned long long size = 0;
         return Adapter::ReadBuffer(p, key, data, size);
     },
     [](const CSI::Parameters& p, const char* key) {
         const void* data = nullptr;
         unsigned long long size = 0;
         return p.ReadBuffer(key, data, size);
     }},
};

// Every kind stored under its own name.
CSI::Parameters EveryKind() {
    // The values do not matter to the status test, which looks at the answers alone; the keys have
    // to match the kinds in kReads letter for letter.
    CSI::Parameters p;
    p.WriteBool("Bool", true);
    p.WriteInt32("Int", 1);
    p.WriteUint64("Uint64", 1);
    p.WriteDouble("Double", 1);
    p.WriteString("String", "1");
    p.WriteBoolArray("BoolArray", {true});
    p.WriteInt32Array("IntArray", {1});
    p.WriteDoubleArray("DoubleArray", {1});
    p.WriteStringArray("StringArray", {"1"});
    p.WriteBuffer("Buffer", "1", 1);
    return p;
}

// Found, missing and of another kind: the adapter answers what the container answers.
TEST(LVRUTLParametersAdapter, ReadsAnswerTheContainersStatusUnchanged) {
    const CSI::Parameters p = EveryKind();
    const std::size_t count = sizeof(kReads) / sizeof(kReads[0]);
    for (std::size_t k = 0; k < count; ++k) {
        const ReadCase& c = kReads[k];
        SCOPED_TRACE(c.kind);
        // The key of the next row, so its value has another type: Bool reads the key Int, and
        // Buffer, at k = 9 of 10, wraps round to Bool.
        const char* otherKind = kReads[(k + 1) % count].kind;
        const struct {
            const char* key;
            std::int32_t status;
        } keys[] = {{c.kind, CSI::Parameters::kFound},
                    {"absent", CSI::Parameters::kMissingKey},
                    {otherKind, CSI::Parameters::kOtherType}};
        for (const auto& key : keys) {
            SCOPED_TRACE(key.key);
            // The direct read fixes what the container itself answers, so a change there shows up
            // apart from a change in the adapter.
            EXPECT_EQ(c.direct(p, key.key), key.status);
            EXPECT_EQ(c.viaAdapter(p, key.key), key.status);
        }
    }
}

// An empty string is skipped both for a new key, which stays missing, and for an existing one,
// which keeps its old value "first".
TEST(LVRUTLParametersAdapter, AnEmptyStringIsNotWritten) {
    CSI::Parameters p;
    Adapter::WriteString(p, "new", "");
    ZURUnicodeString s = "kept";
    EXPECT_EQ(p.ReadString("new", s), CSI::Parameters::kMissingKey);

    Adapter::WriteString(p, "name", "first");
    Adapter::WriteString(p, "name", ZURUnicodeString());
    EXPECT_EQ(Adapter::ReadString(p, "name", s), CSI::Parameters::kFound);
    EXPECT_EQ(s, "first");
}

// The adapter hands out the container's own bytes, and its FreeBuffer leaves them alone: the
// address sanitizer would report a release of them, and the second read would see freed memory.
TEST(LVRUTLParametersAdapter, ReadBufferLendsTheContainersBytesAndFreeBufferKeepsThem) {
    CSI::Parameters p;
    Adapter::WriteBuffer(p, "blob", "\x01\x02", 2);
    const void* lent = nullptr;
    unsigned long long size = 0;
    // Read from the container itself to get the address that the adapter's read is compared with
    // below.
    ASSERT_EQ(p.ReadBuffer("blob", lent, size), CSI::Parameters::kFound);

    const void* data = nullptr;
    ASSERT_EQ(Adapter::ReadBuffer(p, "blob", data, size), CSI::Parameters::kFound);
    EXPECT_EQ(data, lent);
    Adapter::FreeBuffer(data);
    Adapter::FreeBuffer(nullptr);
    // The address of a local does not come from the heap, so the call below would crash or be
    // reported if FreeBuffer released its argument.
    int onTheStack = 0;
    Adapter::FreeBuffer(&onTheStack);

    ASSERT_EQ(Adapter::ReadBuffer(p, "blob", data, size), CSI::Parameters::kFound);
    // ASSERT stops the test here, before memcmp could read past the end of a shorter buffer.
    ASSERT_EQ(size, 2U);
    EXPECT_EQ(std::memcmp(data, "\x01\x02", 2), 0);
}

}  // namespace
