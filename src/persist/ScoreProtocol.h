#pragma once
// The words of the score exchange that the game and velmor-scored must agree on. Both include
// this one header so they cannot drift apart; the wire form is the old service's.
#include <string_view>

namespace vc {

// The script both exchanges (the table and a submission) are sent to.
constexpr std::string_view scoreScriptPath = "/files/corvane_online_score.php";
// The service's reply to a stored submission.
constexpr std::string_view scoreAcceptedReply = "Puntuacion guardada correctamente";
// The game takes any reply that contains this, the reply's last word, as accepted.
constexpr std::string_view scoreAcceptedWord = scoreAcceptedReply.substr(scoreAcceptedReply.rfind(' ') + 1);

} // namespace vc
