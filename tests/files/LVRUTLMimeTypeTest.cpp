/*
 * Pins the text of each LVRUTLMimeType member in the table, so that a changed string is noticed.
 * The expected values share one prefix and end in the member's name in lower case, as
 * LOCAL_TRANSFORM ends in "local_transform".
 */
#include "LVRUTLCommon/files/LVRUTLMimeType.h"

#include <gtest/gtest.h>

namespace {

struct MimeCase {
    // A reference, so a member of this type is compared in place rather than copied into the
    // table.
    const ZURUnicodeString& member;
    const char* value;
};

TEST(LVRUTLMimeType, EachDataKindHasItsString) {
    const MimeCase cases[] = {
        {LVRUTLMimeType::SURVEY, "application/x-qm-lavrena.survey"},
        {LVRUTLMimeType::DESURVEY, "application/x-qm-lavrena.desurvey"},
        {LVRUTLMimeType::DTM, "application/x-qm-lavrena.dtm"},
        {LVRUTLMimeType::STR, "application/x-qm-lavrena.str"},
        {LVRUTLMimeType::ZURPOLYBODY, "application/x-qm-lavrena.zurpolybody"},
        {LVRUTLMimeType::HXR, "application/x-qm-lavrena.hxr"},
        {LVRUTLMimeType::THUMBNAIL, "application/x-qm-lavrena.thumbnail"},
        {LVRUTLMimeType::LOCAL_TRANSFORM, "application/x-qm-lavrena.local_transform"},
        {LVRUTLMimeType::RBF, "application/x-qm-lavrena.rbf"},
        {LVRUTLMimeType::RBFVALUES, "application/x-qm-lavrena.rbfvalues"},
        {LVRUTLMimeType::SDM, "application/x-qm-lavrena.sdm"},
    };
    for (const MimeCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.member, c.value);
    }
}

}  // namespace
