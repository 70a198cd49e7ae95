#pragma once
#include <vector>

namespace vc::scored {

// One step of the score database's schema, for each store.
struct SchemaStep {
    const char* sqlite;
    const char* postgresql;
};

// The steps in order: a database at version v has had the first v applied. Each store applies
// those it lacks, in place, at start.
const std::vector<SchemaStep>& schemaSteps();
int schemaVersion();

} // namespace vc::scored
