/*
 * Holds one process-wide base address and reads feed names against it. Set turns a web address, a
 * file address or a folder path into a base ending in '/'. Address and IsLocal both go through
 * Get, which falls back to the assets folder while nothing has been set.
 */
#include "catalogue/catalogue_base.h"

#include "platform/core/file_system.h"
#include "platform/net/url.h"

std::string CatalogueBase::Get() {
    if (base.empty()) return Url::FromPath(FileSystem::AssetsFolder() + "/catalogue") + "/";
    return base;
}

bool CatalogueBase::Set(const std::string& value, std::string& error) {
    const std::string scheme = Url::Scheme(value);
    std::string address;
    if (scheme == "http" || scheme == "https" || scheme == "file") {
        if (value.find("://") == std::string::npos || value.find_first_of("?#") != std::string::npos) {
            error = "catalogue address \"" + value + "\" must be scheme://host/path, without query or fragment";
            return false;
        }
        address = value;
    } else if (!value.empty() && value.find("://") == std::string::npos) {
        address = Url::FromPath(value);
    } else {
        error = "catalogue address \"" + value + "\": only http://, https:// and file:// addresses or a folder";
        return false;
    }
    if (address.back() != '/') address += '/';
    // Assigned only once every check has passed, so a refused value leaves the earlier base in
    // force.
    base = address;
    return true;
}

void CatalogueBase::Reset() { base.clear(); }

std::string CatalogueBase::Address(const std::string& feed) { return Url::Resolve(Get(), feed); }

bool CatalogueBase::IsLocal() { return Url::Scheme(Get()) == "file"; }
