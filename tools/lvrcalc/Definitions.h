// The -D NAME=VALUE definitions of lvrcalc's command line, turned into variables of a
// RecordHost. Stateless; one thread.
#pragma once

#include "fields/FieldValue.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace lvrcalc {

class RecordHost;

// Adds one variable per definition, its value typed as a CSV field is (FieldValue.h). False,
// with one line on err, for a definition without '=' or without a name, or a name defined
// twice; the host may then hold the definitions before it.
bool DefineVariables(RecordHost& host, const std::vector<std::string>& definitions,
                     const FieldTyping& typing, std::ostream& err);

}  // namespace lvrcalc
