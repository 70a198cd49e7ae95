/*
 * Answers the online score calls without any network traffic: a fetch reports failure, and a
 * submission does nothing.
 */
#include "persist/OnlineScores.h"

namespace vc {
bool fetchOnlineTable(World& /*world*/) { return false; }
void splitOnlineReply(World& world) { world.onlinePieces.clear(); }
void submitOnlineScore(const char* /*name*/, const char* /*scoreText*/) {}
const std::string& scorePageAddress() {
    static const std::string address = "http://127.0.0.1/";
    return address;
}
} // namespace vc
