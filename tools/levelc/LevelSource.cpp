/*
 * Compiles level text line by line into a list of fighters sorted by falling mark. Each line is
 * split into words, checked as a Statement against the table of shapes, and then expanded into
 * entries appended to one shared list. The first problem throws a SourceError, which
 * parseLevelSource turns into a message with file and line. Parameter values stay text until a
 * statement's mark or expansion needs them, so a bad number surfaces later than a bad parameter
 * name.
 */
#include "LevelSource.h"

#include "KindNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace levelc {
namespace {

// Carries only the message. The throwing code does not know its position; parseLevelSource puts
// the file name and line in front.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Uses the default stream format of six significant digits without trailing zeros, so 5.0 appears
// as "5" in messages.
std::string formatNumber(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

struct Shape {
    const char* name;
    std::vector<std::string> keys;  // besides "at", all required
};

// A new row also needs a branch in Statement::expand, or its statements would be accepted and
// place nothing, and its name in shapeList for the error text.
const Shape shapes[] = {
    {"fighter", {"x"}},
    {"line", {"from", "to", "count"}},
    {"stairs", {"from", "to", "count", "gap"}},
    {"column", {"x", "count", "gap"}},
    {"vee", {"x", "wings", "spread", "gap"}},
    {"pincer", {"x", "count", "gap"}},
};

const char* const shapeList = "fighter, line, stairs, column, vee or pincer";

double parseNumber(const std::string& key, const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // The whole word has to be a number: end == begin catches "abc" and *end catches "3x". strtod
    // also accepts "inf" and "nan" and returns infinity for 1e999, so those are turned away by
    // isfinite.
    if (end == begin || *end != '\0' || !std::isfinite(value))
        throw SourceError("bad number '" + text + "' for '" + key + "'");
    return value;
}

int parseCount(const std::string& key, const std::string& text) {
    const double value = parseNumber(key, text);
    // The range is tested before the cast, so the conversion to int cannot overflow. Any spelling
    // of a whole number passes, such as "4.0" or "4e1" for 40.
    if (value != std::floor(value) || value < 1 || value > maxEntries)
        throw SourceError("'" + key + "' must be a whole number from 1 to " + std::to_string(maxEntries) +
                          ", not " + text);
    return static_cast<int>(value);
}

double parsePositive(const std::string& key, const std::string& text) {
    const double value = parseNumber(key, text);
    if (value <= 0) throw SourceError("'" + key + "' must be above 0, not " + text);
    return value;
}

class Statement {
public:
    // Needs at least one word, which parseLevelSource ensures by skipping blank lines. This checks
    // the shape, the kind and which parameters are present; their values are not parsed yet.
    explicit Statement(const std::vector<std::string>& words) {
        const std::string& shapeName = words[0];
        for (const Shape& candidate : shapes) {
            if (shapeName == candidate.name) shape_ = &candidate;
        }
        if (!shape_) throw SourceError("unknown statement '" + shapeName + "' (expected " + shapeList + ")");
        if (words.size() < 2) throw SourceError(shapeName + " needs a fighter kind");
        const auto kind = kindFromName(words[1]);
        if (!kind)
            throw SourceError("unknown kind '" + words[1] +
                              "' (expected 0 to 23, or straight, sweep, bob, weave or hunter, "
                              "optionally followed by :single, :twin, :triple or :decoy)");
        kind_ = *kind;
        // Pairs of key and value may come in any order. The key is checked before its value is
        // looked for, so a stray last word is reported as unknown rather than as lacking a value.
        for (std::size_t i = 2; i < words.size(); i += 2) {
            const std::string& key = words[i];
            if (!allowed(key)) throw SourceError("unknown parameter '" + key + "' for " + shapeName);
            if (i + 1 >= words.size()) throw SourceError("'" + key + "' has no value");
            // emplace keeps the first value and returns false when the key is already there.
            if (!values_.emplace(key, words[i + 1]).second) throw SourceError("'" + key + "' given twice");
        }
        require("at");
        for (const std::string& key : shape_->keys) require(key);
        // A map counts a key as 0 or 1, so the two differ exactly when one is given without the
        // other.
        if (values_.count("repeat") != values_.count("every"))
            throw SourceError("'repeat' and 'every' go together");
    }

    // The upper limit is tested only here. Repeats and gaps can only lower a mark from this value,
    // so add needs to check just the lower one.
    double mark() const {
        const double value = number("at");
        if (value > highestMark)
            throw SourceError("mark " + formatNumber(value) + " is above " + formatNumber(highestMark) +
                              ": the stage clock starts there, the fighter would never come");
        if (value < lowestMark)
            throw SourceError("mark " + formatNumber(value) + " is below " + formatNumber(lowestMark) +
                              ", past the end of the stage");
        return value;
    }

    // Appends the statement's fighters, repeats included, each checked against the field and the clock.
    void expand(Entries& out) const {
        const double at = mark();
        // Without "repeat" a single pass runs with r at 0. With at 0, repeat 3 and every 10, the
        // passes start at 0, -10 and -20.
        const int repeats = values_.count("repeat") ? parseCount("repeat", text("repeat")) : 1;
        const double every = values_.count("every") ? parsePositive("every", text("every")) : 0;
        for (int r = 0; r < repeats; ++r) {
            const double base = at - r * every;
            const std::string shape = shape_->name;
            if (shape == "fighter") {
                add(out, number("x"), base);
            } else if (shape == "line" || shape == "stairs") {
                const double from = number("from");
                const double to = number("to");
                const int count = parseCount("count", text("count"));
                const double gap = shape == "stairs" ? parsePositive("gap", text("gap")) : 0;
                for (int i = 0; i < count; ++i) {
                    // A lone fighter goes midway between the ends, which also avoids dividing by
                    // zero. With count 3 from -2 to 2, t is 0, 0.5 and 1, giving x -2, 0 and 2.
                    const double t = count == 1 ? 0.5 : static_cast<double>(i) / (count - 1);
                    add(out, from + (to - from) * t, base - gap * i);
                }
            } else if (shape == "column") {
                const double x = number("x");
                const int count = parseCount("count", text("count"));
                const double gap = parsePositive("gap", text("gap"));
                for (int i = 0; i < count; ++i) add(out, x, base - gap * i);
            } else if (shape == "vee") {
                const double x = number("x");
                const int wings = parseCount("wings", text("wings"));
                const double spread = parsePositive("spread", text("spread"));
                const double gap = parsePositive("gap", text("gap"));
                add(out, x, base);
                // The leader is already placed, so k starts at 1. With x 1, spread 0.5 and wings
                // 2, the pairs stand at 0.5 and 1.5, then 0 and 2, making five fighters.
                for (int k = 1; k <= wings; ++k) {
                    add(out, x - spread * k, base - gap * k);
                    add(out, x + spread * k, base - gap * k);
                }
            } else if (shape == "pincer") {
                // The sign is dropped, so x -2 and x 2 give the same pairs with the negative side
                // first.
                const double x = std::fabs(number("x"));
                const int count = parseCount("count", text("count"));
                const double gap = parsePositive("gap", text("gap"));
                for (int i = 0; i < count; ++i) {
                    add(out, -x, base - gap * i);
                    add(out, x, base - gap * i);
                }
            }
            // out holds the fighters of earlier statements too, so the limit applies to the whole
            // level. Testing once per pass is enough to stop runaway growth: with counts capped at
            // 400, one pass adds at most 801 entries, from a vee.
            if (out.size() > static_cast<std::size_t>(maxEntries))
                throw SourceError("the level grows past " + std::to_string(maxEntries) +
                                  " fighters here; the game's level table holds no more");
        }
    }

private:
    bool allowed(const std::string& key) const {
        if (key == "at" || key == "repeat" || key == "every") return true;
        return std::find(shape_->keys.begin(), shape_->keys.end(), key) != shape_->keys.end();
    }
    void require(const std::string& key) const {
        if (!values_.count(key)) throw SourceError(std::string(shape_->name) + " needs '" + key + " <value>'");
    }
    // The constructor has required these keys, or expand has tested for them, so at() finds them.
    // Its std::out_of_range would not be caught by parseLevelSource.
    const std::string& text(const std::string& key) const { return values_.at(key); }
    double number(const std::string& key) const { return parseNumber(key, text(key)); }

    void add(Entries& out, double x, double mark) const {
        // The small tolerance here and on the mark leaves room for rounding in the interpolation
        // and the multiplied steps, so a fighter meant for the very edge is not refused.
        if (std::fabs(x) > widestX + 1e-9)
            throw SourceError("a fighter at x " + formatNumber(x) + " is outside -" + formatNumber(widestX) +
                              " to " + formatNumber(widestX));
        if (mark < lowestMark - 1e-9)
            throw SourceError("a fighter at mark " + formatNumber(mark) + " is below " + formatNumber(lowestMark) +
                              ", past the end of the stage");
        // Positions stay in double until this point, so the limits are tested before the narrowing
        // to float.
        out.push_back(Entry{static_cast<float>(x), static_cast<float>(mark), kind_});
    }

    const Shape* shape_ = nullptr;
    std::int8_t kind_ = 0;
    std::map<std::string, std::string> values_;
};

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    // Without a '#', find returns npos and substr takes the whole line. A carriage return counts
    // as whitespace, so lines ending in CR LF split cleanly.
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

} // namespace

ParseResult parseLevelSource(const std::string& text, const std::string& fileName) {
    ParseResult result;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    double previousMark = highestMark;
    try {
        while (std::getline(lines, line)) {
            ++lineNumber;
            const std::vector<std::string> words = splitWords(line);
            if (words.empty()) continue;
            const Statement statement(words);
            const double mark = statement.mark();
            // Only the statements' own "at" values are compared, and equal marks pass. A
            // formation's later ranks may fall below the next statement's mark.
            if (mark > previousMark)
                throw SourceError("mark " + formatNumber(mark) + " is out of order: it comes after mark " +
                                  formatNumber(previousMark) + " (statements run from mark 5 downward)");
            previousMark = mark;
            statement.expand(result.entries);
        }
    } catch (const SourceError& error) {
        // lineNumber still names the line being handled when the error was thrown. The entries are
        // cleared so that a failed result carries no partial level.
        result.error = fileName + ":" + std::to_string(lineNumber) + ": " + error.what();
        result.entries.clear();
        return result;
    }
    // Needed although statements come in order: a column at 0 with gap 10 and count 3 reaches -20,
    // behind a fighter stated at -5. The sort has to be stable to keep statement order among equal
    // marks.
    std::stable_sort(result.entries.begin(), result.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.mark > b.mark; });
    result.ok = true;
    return result;
}

} // namespace levelc
