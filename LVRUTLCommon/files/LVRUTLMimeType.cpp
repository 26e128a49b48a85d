/*
 * Defines the MIME type constants, constructed from literals in the order written here; static
 * objects in the library's other source files cannot count on finding them already built.
 */
#include "LVRUTLCommon/files/LVRUTLMimeType.h"

const ZURUnicodeString LVRUTLMimeType::SURVEY = "application/x-qm-lavrena.survey";
const ZURUnicodeString LVRUTLMimeType::DESURVEY = "application/x-qm-lavrena.desurvey";
const ZURUnicodeString LVRUTLMimeType::DTM = "application/x-qm-lavrena.dtm";
const ZURUnicodeString LVRUTLMimeType::STR = "application/x-qm-lavrena.str";
const ZURUnicodeString LVRUTLMimeType::ZURPOLYBODY = "application/x-qm-lavrena.zurpolybody";
const ZURUnicodeString LVRUTLMimeType::HXR = "application/x-qm-lavrena.hxr";
const ZURUnicodeString LVRUTLMimeType::THUMBNAIL = "application/x-qm-lavrena.thumbnail";
const ZURUnicodeString LVRUTLMimeType::LOCAL_TRANSFORM = "application/x-qm-lavrena.local_transform";
const ZURUnicodeString LVRUTLMimeType::RBF = "application/x-qm-lavrena.rbf";
// The whole text of RBF is a prefix of this one, so telling the two apart takes a comparison of
// full strings, not a prefix test.
const ZURUnicodeString LVRUTLMimeType::RBFVALUES = "application/x-qm-lavrena.rbfvalues";
const ZURUnicodeString LVRUTLMimeType::SDM = "application/x-qm-lavrena.sdm";
