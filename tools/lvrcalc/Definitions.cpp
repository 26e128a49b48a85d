/*
 * Splits each definition into name and text, adds the name to the host and stores the typed value
 * in the new variable, stopping at the first that fails.
 */
#include "Definitions.h"

#include "Options.h"
#include "fields/FieldValue.h"
#include "steps/RecordHost.h"

#include <ostream>

namespace lvrcalc {

bool DefineVariables(RecordHost& host, const std::vector<std::string>& definitions,
                     const FieldTyping& typing, std::ostream& err) {
    for (const std::string& definition : definitions) {
        std::string name;
        std::string text;
        if (!SplitAssignment(definition, &name, &text)) {
            err << "lvrcalc: -D " << definition << ": expected NAME=VALUE\n";
            return false;
        }
        // The host hands back the variable's own value to fill in; null means that the name is
        // taken.
        LVRUTLExprValue* value = host.AddVariable(name);
        if (value == nullptr) {
            err << "lvrcalc: -D " << definition << ": \"" << name << "\" is defined twice\n";
            return false;
        }
        StoreFieldValue(text, typing, false, value);
    }
    return true;
}

}  // namespace lvrcalc
