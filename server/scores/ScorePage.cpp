/*
 * Turns score rows into text in two forms: compact rows parted by "@", and a complete HTML page
 * for browsers. Both builders write the rows in the order they are given, so the caller must pass
 * them best first. The page is assembled from fixed head and foot texts with either a notice or
 * the table between them; names pass through the escaper and scores through the digit grouper on
 * the way in. Nothing here keeps state between calls.
 */
#include "scores/ScorePage.h"

namespace vc::scored {

// No rows give an empty string. Names go in unescaped, so the format relies on names without "@",
// which validName's alphabet leaves out. A row for "ace" with 1500 becomes "@ace@1500@", and the
// next row starts with its own "@", so two of them meet between rows.
std::string tableBody(const std::vector<ScoreRow>& rows) {
    std::string body;
    // 26 characters hold a 12-character name, 11 digits and the three "@"; a longer row only makes
    // the string grow again.
    body.reserve(rows.size() * 26);
    for (const ScoreRow& row : rows) {
        body += '@';
        body += row.name;
        body += '@';
        body += std::to_string(row.score);
        body += '@';
    }
    return body;
}

// Covers the characters that matter in element text and in attribute values in either kind of
// quotes. Each input character is looked at once, so the "&" of an entity just written is not
// escaped again: "<b" becomes "&lt;b".
std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// Thousands grouped with thin spaces, as the eye reads big scores.
std::string groupedScore(std::int64_t score) {
    // A separator goes before a digit when the count of digits from it to the end is a multiple of
    // three. 1234567 has 7 digits: at i = 1 six remain and at i = 4 three remain, giving 1, 234
    // and 567. The i > 0 test keeps 123456 from starting with a separator. A negative number is
    // left ungrouped, since its sign would be counted as a digit.
    const std::string digits = std::to_string(score);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[0] != '-') out += "&#8201;";
        out += digits[i];
    }
    return out;
}

// The raw string runs up to its closing delimiter, so the quotes and parentheses of the markup and
// styles need no escapes. It leaves the body and main elements open for pageFoot to close. The
// header row counts in tr:nth-child(even), so the first score row is the second child and gets the
// shading.
constexpr const char* pageHead = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Velmor Corvane - Online scores</title>
<style>
  html { background: #02030a; }
  body {
    margin: 0; min-height: 100vh; color: #d8e4ff;
    font-family: "DejaVu Sans", "Segoe UI", sans-serif;
    background:
      radial-gradient(1px 1px at 12% 18%, #fff 50%, transparent 51%),
      radial-gradient(1px 1px at 32% 72%, #cfe0ff 50%, transparent 51%),
      radial-gradient(2px 2px at 58% 34%, #ffffffcc 50%, transparent 51%),
      radial-gradient(1px 1px at 77% 12%, #fff 50%, transparent 51%),
      radial-gradient(1px 1px at 88% 64%, #ffe9c9 50%, transparent 51%),
      radial-gradient(2px 2px at 6% 88%, #bcd2ff 50%, transparent 51%),
      radial-gradient(1px 1px at 45% 92%, #fff 50%, transparent 51%),
      radial-gradient(1px 1px at 67% 81%, #fff 50%, transparent 51%),
      radial-gradient(ellipse at 80% -10%, #3b1d6e 0%, transparent 55%),
      radial-gradient(ellipse at 0% 110%, #0d3c6e 0%, transparent 60%),
      #02030a;
    background-size: 240px 240px, 300px 300px, 420px 420px, 180px 180px, 360px 360px, 500px 500px,
      280px 280px, 330px 330px, 100% 100%, 100% 100%, 100% 100%;
    background-attachment: fixed;
  }
  main { max-width: 720px; margin: 0 auto; padding: 40px 20px 60px; }
  h1 {
    margin: 0; text-align: center; font-size: 44px; letter-spacing: 6px; text-transform: uppercase;
    color: #f4f7ff; text-shadow: 0 0 18px #5f8cff, 0 0 40px #3b1d6e;
  }
  .subtitle { text-align: center; color: #8fa7d9; letter-spacing: 3px; margin: 8px 0 28px; }
  table {
    width: 100%; border-collapse: collapse; background: rgba(10, 16, 40, 0.78);
    border: 1px solid #2b3f7a; border-radius: 10px; overflow: hidden;
    box-shadow: 0 0 30px rgba(70, 110, 255, 0.25);
  }
  th, td { padding: 9px 16px; text-align: left; }
  th {
    background: linear-gradient(#1a2a5e, #121d45); color: #9fc0ff; font-size: 13px;
    letter-spacing: 2px; text-transform: uppercase;
  }
  td.rank { width: 60px; color: #7f93c4; }
  td.score { text-align: right; font-family: "DejaVu Sans Mono", monospace; color: #ffd479; }
  th.score { text-align: right; }
  tr:nth-child(even) td { background: rgba(255, 255, 255, 0.03); }
  tr.gold td.name { color: #ffe27a; font-weight: bold; }
  tr.silver td.name { color: #e3ecff; font-weight: bold; }
  tr.bronze td.name { color: #f2b27c; font-weight: bold; }
  td.proof { width: 110px; text-align: center; font-size: 13px; }
  .verified {
    display: inline-block; padding: 2px 8px; border-radius: 9px; color: #0b2a12; background: #7be39a;
    font-weight: bold; letter-spacing: 1px;
  }
  .legend { text-align: center; color: #8fa7d9; font-size: 13px; margin-top: 14px; }
  .empty { text-align: center; color: #8fa7d9; padding: 30px; }
  footer { text-align: center; color: #5d6f9c; font-size: 12px; margin-top: 24px; }
</style>
</head>
<body>
<main>
<h1>Velmor Corvane</h1>
<p class="subtitle">ONLINE SCORE TABLE</p>
)html";

// Shared by the table rows and the legend, so the mark explained is the mark shown.
constexpr const char* verifiedMark = "<span class=\"verified\">&#10003; verified</span>";

// Starts with a space because it follows the mark's closing tag directly.
constexpr const char* legendText =
    " the service re-played this score's replay with the game's own logic and it scored exactly this; "
    "other scores are as submitted.";

// Closes the main, body and html elements that pageHead opened, so it must end the page whether or
// not there were rows.
constexpr const char* pageFoot = R"html(<footer>The best score of each pilot. Fly, fight, and put your name up here.</footer>
</main>
</body>
</html>
)html";

} // namespace

std::string scorePage(const std::vector<ScoreRow>& rows) {
    std::string page = pageHead;
    if (rows.empty()) {
        page += "<table><tr><td class=\"empty\">No scores yet. Be the first pilot on the table.</td></tr></table>\n";
    } else {
        page += "<table>\n<tr><th>#</th><th>Pilot</th><th class=\"score\">Score</th><th>Replay</th></tr>\n";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Medals go by position alone: the first three rows get a class for the name's colour,
            // later rows none. Equal scores still take successive ranks and different medals.
            const char* medal = i == 0 ? " class=\"gold\"" : i == 1 ? " class=\"silver\"" : i == 2 ? " class=\"bronze\"" : "";
            page += "<tr";
            page += medal;
            page += "><td class=\"rank\">";
            page += std::to_string(i + 1);
            page += "</td><td class=\"name\">";
            // The name is the one text in the row that comes from outside, so it is escaped here.
            // groupedScore's result must not be, or its separator entities would show as text.
            page += htmlEscape(rows[i].name);
            page += "</td><td class=\"score\">";
            page += groupedScore(rows[i].score);
            page += "</td><td class=\"proof\">";
            if (rows[i].verified) page += verifiedMark;
            page += "</td></tr>\n";
        }
        page += "</table>\n";
        // The legend belongs to the filled table only; an empty one has no marks to explain.
        page += "<p class=\"legend\">";
        page += verifiedMark;
        page += legendText;
        page += "</p>\n";
    }
    page += pageFoot;
    return page;
}

} // namespace vc::scored
