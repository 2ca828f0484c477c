/*
 * Turns three command-line flags into the catalogue base, the calendar day and the settings keys a
 * run starts with. Take only parses: it fills a LaunchFlags and strips what it used from the
 * arguments. Apply and WriteSettings then carry the result to the catalogue, the clock and the
 * settings store, so a malformed flag stops the launch before any of these change. A step that
 * fails returns false with its reason in `error`.
 */
#include "app/launch_flags.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "catalogue/catalogue_base.h"
#include "platform/core/file_system.h"
#include "platform/core/settings_store.h"

namespace {

// One optional sign, then digits only: "-5" and "+7" pass, while "", "-" and "1.5" do not.
bool IsDecimalInteger(const std::string& text) {
    size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (at == text.size()) return false;
    for (; at < text.size(); ++at)
        if (text[at] < '0' || text[at] > '9') return false;
    return true;
}

}  // namespace

// Splits at the first '=', so "A=b=c" gives key A with text "b=c", and "A=" gives an empty text.
std::optional<LaunchFlags::Setting> LaunchFlags::ReadSetting(const std::string& text, std::string& error) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "--set wants KEY=VALUE, not \"" + text + "\"";
        return std::nullopt;
    }
    Setting setting{text.substr(0, equals), std::nullopt, text.substr(equals + 1)};
    if (IsDecimalInteger(setting.text)) {
        // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
        // number.
        errno = 0;
        const long long value = std::strtoll(setting.text.c_str(), nullptr, 10);
        // A number the store cannot hold would come back as another one.
        if (errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            error = "--set " + setting.key + ": " + setting.text + " does not fit a settings integer";
            return std::nullopt;
        }
        setting.number = static_cast<int>(value);
    }
    return setting;
}

// `arguments` is replaced only on success; `flags` may be partly filled on failure. A repeated
// --catalogue or --today keeps the last value.
bool LaunchFlags::Take(std::vector<std::string>& arguments, LaunchFlags& flags, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a != "--catalogue" && a != "--today" && a != "--set") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= arguments.size()) return error = a + " wants a value", false;
        const std::string& value = arguments[++i];
        if (a == "--catalogue") {
            if (value.empty()) return error = "--catalogue wants an address or a folder", false;
            flags.catalogue = value;
        } else if (a == "--today") {
            flags.today = DateTime::ParseExact(value, "yyyyMMdd");
            if (!flags.today) return error = "--today wants a real date as yyyyMMdd, not \"" + value + "\"", false;
        } else {
            const std::optional<Setting> setting = ReadSetting(value, error);
            if (!setting) return false;
            flags.settings.push_back(*setting);
        }
    }
    arguments = std::move(rest);
    return true;
}

bool LaunchFlags::Apply(const char* environmentCatalogue, std::string& error) const {
    // An empty variable counts as unset, as shells make it easy to leave one so.
    const std::string base = !catalogue.empty()     ? catalogue
                             : environmentCatalogue ? std::string(environmentCatalogue)
                                                    : std::string();
    if (!base.empty() && !CatalogueBase::Set(base, error)) {
        // The prefix tells the user that the refused address came from the environment, not from a
        // flag.
        if (catalogue.empty()) error = "SHARDLUME_CATALOGUE: " + error;
        return false;
    }
    if (today) Clock::SetToday(*today);
    return true;
}

bool LaunchFlags::WriteSettings(std::string& error) const {
    // Without --set the store is not saved at all.
    if (settings.empty()) return true;
    for (const Setting& s : settings) {
        if (s.number) {
            SettingsStore::SetInt(s.key, *s.number);
        } else {
            SettingsStore::SetString(s.key, s.text);
        }
    }
    try {
        SettingsStore::Save();
    } catch (const FileError& e) {
        error = std::string("the settings cannot be saved: ") + e.what();
        return false;
    }
    return true;
}
