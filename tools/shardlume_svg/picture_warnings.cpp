// What the import leaves out of a picture without failing: things a drawing program or a minifier
// writes that the game reads differently than a browser would. Only `check` looks for them.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "platform/core/log.h"
#include "vector_import/attributes/graphical_attributes.h"
#include "vector_import/attributes/import_utilities.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/reader/xml_reader.h"
#include "vector_import/shapes/number_tokens.h"

namespace {

using Meshform::XmlReader;

// Every log line is swallowed while the import's own readers are asked about one value; `logged`
// says whether one of them complained.
class QuietProbe {
public:
    bool logged = false;
    QuietProbe() : previous(Log::SetSink([this](Log::Severity, std::string_view) { logged = true; })) {}
    ~QuietProbe() { Log::SetSink(previous); }
    QuietProbe(const QuietProbe&) = delete;
    QuietProbe& operator=(const QuietProbe&) = delete;

private:
    Log::Sink previous;
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A name the import's presentation step takes on any other element (a bad value still counts).
bool IsPresentationAttribute(std::string_view name, std::string_view value) {
    if (name == "transform") return true;
    if (name == "style") return false;  // its declarations are asked about one by one
    QuietProbe quiet;
    try {
        Meshform::GraphicalAttributes probe;
        return probe.AddAttribute(name, value);
    } catch (const std::exception&) {
        return true;
    }
}

// The declarations of a style value as the import cuts them: at ';', then at ':', nothing trimmed.
template <typename Take>
void ForEachDeclaration(std::string_view style, Take&& take) {
    for (std::string_view piece : Split(style, ';')) {
        if (piece.empty()) continue;
        const std::vector<std::string_view> parts = Split(piece, ':');
        if (parts.size() >= 2) take(parts[0], parts[1]);
    }
}

// A fill or stroke colour the colour reader gives up on (it then paints black).
bool IsUnreadableColour(std::string_view value) {
    if (value == "none") return false;
    QuietProbe quiet;
    try {
        Meshform::ImportUtilities::HexToColor(value);
    } catch (const std::exception&) {
        return false;  // not hex digits: the import refuses the picture and says so itself
    }
    return quiet.logged;
}

bool IsPathCommand(char c) {
    constexpr std::string_view COMMANDS = "MmZzLlHhVvCcSsQqTtAa";
    return COMMANDS.find(c) != std::string_view::npos;
}

// The first arc flag of the path data that is not a lone 0 or 1: minifiers write "a1 1 0 01.5 2"
// for the flags 0 and 1 followed by 1.5, which the import reads as the one number 01.5.
std::string GluedArcFlag(std::string_view data) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    for (size_t i = 1; i <= data.size(); ++i) {
        if (i < data.size() && !IsPathCommand(data[i])) continue;
        const std::string_view piece = data.substr(start, i - start);
        start = i;
        if (piece.empty() || (piece[0] != 'A' && piece[0] != 'a')) continue;
        Meshform::TokenizeNumbers(piece.substr(1), Meshform::NumberTokenRules{true}, tokens);
        for (size_t t = 0; t < tokens.size(); ++t) {
            const size_t slot = t % 7;
            if ((slot == 3 || slot == 4) && tokens[t] != "0" && tokens[t] != "1") return std::string(tokens[t]);
        }
    }
    return {};
}

class WarningScan {
public:
    std::vector<PictureWarning> warnings;

    void Element(XmlReader& reader) {
        const std::string_view tag = reader.Name();
        if (tag == "svg") {
            if (++svgElements > 1) {
                Add(reader.LineNumber(),
                    "a nested <svg> starts the picture again: everything read before it is dropped");
            } else {
                RootAttributes(reader);
            }
            return;
        }
        for (int i = 0; i < reader.AttributeCount(); ++i) {
            const std::string_view name = reader.AttributeName(i);
            const std::string_view value = reader.AttributeValue(i);
            reader.MoveToAttribute(i);
            if (name == "fill" || name == "stroke") {
                Colour(reader, name, value);
            } else if (name == "style") {
                ForEachDeclaration(value, [&](std::string_view declaration, std::string_view text) {
                    if (declaration == "fill" || declaration == "stroke") Colour(reader, declaration, text);
                });
            } else if (name == "d" && tag == "path") {
                if (const std::string flag = GluedArcFlag(value); !flag.empty()) {
                    Add(reader.LineNumber(), "arc flags written without separators (\"" + Meshform::Abbreviate(flag) +
                                                 "\"): the import reads only flags written apart, as \"0 1\", so "
                                                 "this arc is read wrongly or the path is refused");
                }
            }
        }
    }

private:
    int svgElements = 0;

    void Add(int line, std::string text) { warnings.push_back({line, std::move(text)}); }

    void RootAttributes(XmlReader& reader) {
        for (int i = 0; i < reader.AttributeCount(); ++i) {
            const std::string_view name = reader.AttributeName(i);
            const std::string_view value = reader.AttributeValue(i);
            reader.MoveToAttribute(i);
            std::vector<std::string> ignored;
            if (name == "style") {
                ForEachDeclaration(value, [&](std::string_view declaration, std::string_view text) {
                    if (IsPresentationAttribute(declaration, text)) ignored.emplace_back(declaration);
                });
            } else if (IsPresentationAttribute(name, value)) {
                ignored.emplace_back(name);
            }
            for (const std::string& attribute : ignored) {
                Add(reader.LineNumber(), Meshform::Abbreviate(attribute) +
                                             " on the <svg> element is not read: the shapes do not inherit it "
                                             "(put it on a <g> around them)");
            }
        }
    }

    void Colour(const XmlReader& reader, std::string_view name, std::string_view value) {
        if (!IsUnreadableColour(value)) return;
        Add(reader.LineNumber(), "the " + std::string(name) + " colour \"" + Meshform::Abbreviate(value) +
                                     "\" cannot be read (only #hex and the 16 basic colour names are): it is "
                                     "painted black");
    }
};

}  // namespace

std::vector<PictureWarning> FindPictureWarnings(const std::string& svg) {
    WarningScan scan;
    try {
        XmlReader reader(svg);
        while (reader.Read()) {
            if (reader.nodeType() == XmlReader::NodeType::Element) scan.Element(reader);
        }
    } catch (const Meshform::ImportException&) {
        // A text the reader cannot finish fails the import itself, with its own message.
    }
    return scan.warnings;
}
