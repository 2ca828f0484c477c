#include "platform/net/url.h"

#include <cctype>
#include <filesystem>

namespace {

// The flags tell an empty part from an absent one: "a?" has a query with no text, and `Join` must
// write its "?" back.
struct Parts {
    std::string scheme, authority, path, query, fragment;
    bool hasAuthority = false, hasQuery = false, hasFragment = false;
};

Parts Split(const std::string& s) {
    Parts p;
    size_t i = 0;
    // A scheme is letters first, then letters, digits, "+-."; anything else before ':' means no scheme.
    size_t colon = s.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(s[0]))) {
        bool ok = true;
        for (size_t k = 1; k < colon && ok; ++k) {
            const unsigned char c = s[k];
            ok = std::isalnum(c) || c == '+' || c == '-' || c == '.';
        }
        if (ok) {
            p.scheme = s.substr(0, colon);
            i = colon + 1;
        }
    }
    if (s.compare(i, 2, "//") == 0) {
        p.hasAuthority = true;
        const size_t end = s.find_first_of("/?#", i + 2);
        p.authority = s.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        i = end == std::string::npos ? s.size() : end;
    }
    const size_t pathEnd = s.find_first_of("?#", i);
    p.path = s.substr(i, pathEnd == std::string::npos ? std::string::npos : pathEnd - i);
    i = pathEnd == std::string::npos ? s.size() : pathEnd;
    if (i < s.size() && s[i] == '?') {
        p.hasQuery = true;
        const size_t end = s.find('#', i);
        p.query = s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? s.size() : end;
    }
    if (i < s.size() && s[i] == '#') {
        p.hasFragment = true;
        p.fragment = s.substr(i + 1);
    }
    return p;
}

// Moves `in` to `out` a segment at a time. For "/a/b/../c", `out` grows to "/a/b", the ".." step
// cuts it back to "/a", and "/c" follows: "/a/c". A ".." with nothing left to cut stays at the
// root.
std::string RemoveDotSegments(std::string in) {
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            const size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // Searches from 1 so that a leading slash travels with its segment.
            const size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

// Replaces what follows the base's last slash: "/feeds/list.json" with "img/a.png" gives
// "/feeds/img/a.png". An authority without a path needs the slash added, or the host and the path
// would run together.
std::string Merge(const Parts& base, const std::string& path) {
    if (base.hasAuthority && base.path.empty()) return "/" + path;
    const size_t last = base.path.rfind('/');
    return last == std::string::npos ? path : base.path.substr(0, last + 1) + path;
}

std::string Join(const Parts& p) {
    std::string s;
    if (!p.scheme.empty()) s += p.scheme + ":";
    if (p.hasAuthority) s += "//" + p.authority;
    s += p.path;
    if (p.hasQuery) s += "?" + p.query;
    if (p.hasFragment) s += "#" + p.fragment;
    return s;
}

// Takes an unsigned byte so that both halves index HEX within 0 to 15; a space (0x20) becomes
// "%20".
void Encode(std::string& out, unsigned char c, bool keepSlash) {
    static const char* HEX = "0123456789ABCDEF";
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
        out += static_cast<char>(c);
    } else {
        out += '%';
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
}

}  // namespace

namespace Url {

std::string Resolve(const std::string& base, const std::string& reference) {
    const Parts r = Split(reference);
    const Parts b = Split(base);
    Parts t;
    if (!r.scheme.empty()) {
        t = r;
        t.path = RemoveDotSegments(r.path);
    } else {
        t.scheme = b.scheme;
        if (r.hasAuthority) {
            t.hasAuthority = true;
            t.authority = r.authority;
            t.path = RemoveDotSegments(r.path);
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        } else {
            t.hasAuthority = b.hasAuthority;
            t.authority = b.authority;
            // A reference such as "?p=2" keeps the base's path and changes the query alone; "#top"
            // keeps the query as well.
            if (r.path.empty()) {
                t.path = b.path;
                t.hasQuery = r.hasQuery || b.hasQuery;
                t.query = r.hasQuery ? r.query : b.query;
            } else {
                t.path = RemoveDotSegments(r.path[0] == '/' ? r.path : Merge(b, r.path));
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
        }
    }
    // Taken from the reference in each case, so the base's fragment is never carried over.
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return Join(t);
}

std::string Scheme(const std::string& address) {
    std::string s = Split(address).scheme;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string FromPath(const std::string& path) {
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    // Without a current folder to start from, the path is encoded as it was given.
    if (error) absolute = path;
    std::string address = "file://";
    for (const unsigned char c : absolute) Encode(address, c, true);
    return address;
}

std::optional<std::string> ToPath(const std::string& address) {
    // `Scheme` has matched four letters in any case, so "://" must stand at 4 and the host begins
    // at 7.
    if (Scheme(address) != "file" || address.compare(4, 3, "://") != 0) return std::nullopt;
    const size_t pathStart = address.find('/', 7);
    if (pathStart == std::string::npos) return std::nullopt;
    const std::string host = address.substr(7, pathStart - 7);
    if (!host.empty() && host != "localhost") return std::nullopt;
    std::string encoded = address.substr(pathStart);
    if (encoded.find('?') != std::string::npos) return std::nullopt;
    if (const size_t hash = encoded.find('#'); hash != std::string::npos) encoded.resize(hash);
    std::string path;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        // Both digits must be there, so "%4" at the end is refused. The check also means that
        // `stoi` below cannot throw.
        if (i + 2 >= encoded.size() || !std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(encoded[i + 2])))
            return std::nullopt;
        const char c = static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
        // A NUL would end the path early in C calls, which would then open another file than the
        // one named.
        if (c == '\0') return std::nullopt;
        path += c;
        i += 2;
    }
    // Normalized after decoding, so "/a/%2E%2E/b" becomes "/b"; the other order would leave the
    // ".." in the result.
    return std::filesystem::path(path).lexically_normal().string();
}

bool FileInside(const std::string& address, const std::string& folder) {
    const std::optional<std::string> file = ToPath(address), root = ToPath(folder);
    if (!file || !root) return false;
    // With or without its trailing slash a folder is the same; the size test keeps the root "/"
    // from becoming empty.
    std::string folderPath = *root;
    while (folderPath.size() > 1 && folderPath.back() == '/') folderPath.pop_back();
    const std::filesystem::path rel = std::filesystem::path(*file).lexically_relative(folderPath);
    // Compares whole path elements, not text: "/data/settings" against "/data/set" gives
    // "../settings" and is outside, though it begins with the same letters.
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

std::string EncodeSegment(const std::string& text) {
    std::string out;
    // The slash is encoded too, so "a/b" becomes "a%2Fb" and stays one segment.
    for (const unsigned char c : text) Encode(out, c, false);
    // "." and ".." keep their meaning however they are written (servers decode %2E): no segment.
    return out == "." || out == ".." ? std::string() : out;
}

}  // namespace Url
