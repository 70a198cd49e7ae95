#pragma once
// What the screens need from the online score service.
#include "stage/World.h"

#include <string>

namespace vc {
// Fetches the online table into the world's reply buffer; true when the request went out.
bool fetchOnlineTable(World& world);
// Splits the received reply at every "@".
void splitOnlineReply(World& world);
// Submits a confirmed game; the answer is not used.
void submitOnlineScore(const char* name, const char* scoreText);
// The public page of the online table, shown when the table cannot be fetched.
const std::string& scorePageAddress();
} // namespace vc
