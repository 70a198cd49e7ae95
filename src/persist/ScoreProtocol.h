#pragma once
// The words of the score exchange that the game and velmor-scored must agree on. Both include
// this one header so they cannot drift apart; the wire form is the old service's.
#include <cstddef>
#include <string_view>

namespace vc {

// The script both exchanges (the table and a submission) are sent to.
constexpr std::string_view scoreScriptPath = "/files/corvane_online_score.php";
// The service's reply to a stored submission.
constexpr std::string_view scoreAcceptedReply = "Puntuacion guardada correctamente";
// The game takes any reply that contains this, the reply's last word, as accepted.
constexpr std::string_view scoreAcceptedWord = scoreAcceptedReply.substr(scoreAcceptedReply.rfind(' ') + 1);

// Where the game sends the replay of a game it has just submitted: a POST with the replay as its
// body and "user" and "punt" as in the submission, so the service can find the row it proves.
constexpr std::string_view replayUploadPath = "/files/corvane_replay";
// The most an upload may carry: a whole game's replay is a few hundred kilobytes at 60 frames a
// second, and about 1 MB at 1,000; this leaves room for a slow game at any frame rate.
constexpr std::size_t maxReplayUpload = 4 * 1024 * 1024;
// The service's reply to a replay it has stored and queued for checking.
constexpr std::string_view replayQueuedReply = "replay queued";

} // namespace vc
