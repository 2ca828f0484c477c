/*
 * Reads the description's categories and packs into categories_ and packs_. Pictures must be
 * loaded first, since both methods resolve names against them, and ReadCategories must run before
 * ReadPacks, which looks up each pack's category by folder. List entries get only an id and a cell
 * kind here; their addresses depend on the feed that will hold them. Mistakes throw BuildError
 * with the section and index in the message.
 */
#include <map>
#include <set>

#include "build_support.h"
#include "catalogue_builder.h"

namespace fs = std::filesystem;

namespace CatalogueBuild {

void Builder::ReadCategories(const Json& list) {
    const std::string where = where_ + ": \"categories\"";
    if (!list.is_array() || list.empty()) throw BuildError(where + " must be a list of at least one category");
    std::set<std::string> folders;
    for (size_t i = 0; i < list.size(); ++i) {
        Reader r(list[i], where + "[" + std::to_string(i) + "]");
        CategoryInfo info;
        info.record.title = r.Text("title");
        if (info.record.title.empty()) throw BuildError(r.Where() + ": needs a \"title\"");
        info.record.bonus = r.Flag("bonus");
        info.record.achievement = r.Flag("achievement");
        const std::string folder = r.Text("folder");
        if (info.record.bonus) {
            if (!folder.empty())
                throw BuildError(r.Where() +
                                 ": the bonus category shows the player's bonus pictures and has no \"folder\"");
            // Made from a fixed text, as this category has no folder to tell it apart; a second
            // bonus category would bring the same id to Claim.
            info.record.categoryID = StableId("category/bonus");
        } else {
            info.folder = PlainName(folder, r.Where() + ": \"folder\"");
            if (!folders.insert(info.folder).second)
                throw BuildError(r.Where() + ": the folder " + info.folder + " is listed twice");
            if (!fs::is_directory(source_ / folder))
                throw BuildError(r.Where() + ": no folder " + (source_ / folder).string());
            info.record.categoryID = StableId("category/" + info.folder);
        }
        Claim(info.record.categoryID, "category " + info.record.title);
        // Which pictures get which cell: the lists name pictures of this folder.
        std::map<std::string, std::set<std::string>> flags;
        // Asking for all five lists here also marks their keys as known to the Reader. Names are
        // given without the folder: "cat" in the folder "animals" becomes "animals/cat", the form
        // used as key in pictures_.
        for (const char* key : {"large", "new", "videoReward", "purchase", "order"}) {
            for (const std::string& name : r.Texts(key)) {
                const std::string ref = info.folder + "/" + PlainName(name, r.Where() + ": \"" + key + "\"");
                Find(ref, r.Where() + ": \"" + key + "\"");
                flags[key].insert(ref);
            }
        }
        // A bonus category keeps an empty list, because its pictures are the player's own.
        if (!info.record.bonus) {
            std::vector<std::string> members;
            // Pictures named in "order" come first, as listed; the folder's others follow in the
            // key order of the map.
            for (const std::string& name : r.Texts("order"))
                members.push_back(info.folder + "/" + PlainName(name, r.Where()));
            for (const auto& [key, picture] : pictures_) {
                // The slash in the prefix keeps the folder "cat" from also taking the pictures of
                // "cats".
                if (key.rfind(info.folder + "/", 0) == 0 && !flags["order"].count(key)) members.push_back(key);
            }
            if (members.empty()) throw BuildError(r.Where() + ": the folder " + info.folder + " has no pictures");
            for (const std::string& key : members) {
                Picture& picture = pictures_.at(key);
                picture.categoryids.push_back(info.record.categoryID);
                const bool large = flags["large"].count(key), fresh = flags["new"].count(key);
                const bool video = flags["videoReward"].count(key), purchase = flags["purchase"].count(key);
                int kind = large ? GameData::ITEM_KIND_FREE_LARGE : GameData::ITEM_KIND_FREE_MEDIUM;
                // The first match decides. Purchase beats the other flags and has no large form,
                // so large with purchase gives ITEM_KIND_PURCHASE. New with video must be tested
                // before either alone, or the combined kinds would never be chosen: large, new and
                // video together give ITEM_KIND_NEW_VIDEO_REWARD_LARGE.
                if (purchase)
                    kind = GameData::ITEM_KIND_PURCHASE;
                else if (fresh && video)
                    kind = large ? GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE
                                 : GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM;
                else if (fresh)
                    kind = large ? GameData::ITEM_KIND_NEW_ART_LARGE : GameData::ITEM_KIND_NEW_ART_MEDIUM;
                else if (video)
                    kind = large ? GameData::ITEM_KIND_VIDEO_REWARD_LARGE : GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM;
                GameData entry;
                entry.itemID = picture.id;
                entry.itemKind = kind;
                info.list.push_back(entry);  // addresses once the feed is known
            }
        }
        categories_.push_back(std::move(info));
    }
}

void Builder::ReadPacks(const Json& list) {
    // Packs are optional: a missing key arrives here as null.
    if (list.is_null()) return;
    const std::string where = where_ + ": \"packs\"";
    if (!list.is_array()) throw BuildError(where + " must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
        Reader r(list[i], where + "[" + std::to_string(i) + "]");
        PackInfo pack;
        pack.name = PlainName(r.Text("name"), r.Where() + ": \"name\"");
        pack.title = r.Text("title");
        pack.subTitle = r.Text("subTitle");
        pack.description = r.Text("description");
        pack.category = PlainName(r.Text("category"), r.Where() + ": \"category\"");
        pack.position = r.Number("position", 0);
        // The found picture's key is stored, not the reference as written, so later lookups in
        // pictures_ match. The members below are kept the same way, in the order listed.
        pack.banner = Find(r.Text("banner"), r.Where() + ": \"banner\"").key;
        for (const std::string& m : r.Texts("pictures"))
            pack.members.push_back(Find(m, r.Where() + ": \"pictures\"").key);
        if (pack.members.empty()) throw BuildError(r.Where() + ": a pack needs \"pictures\"");
        // Bonus categories have an empty folder and are passed over, so a pack can belong only to
        // a category with a folder.
        const auto category = std::find_if(categories_.begin(), categories_.end(), [&](const CategoryInfo& c) {
            return c.folder == pack.category && !c.folder.empty();
        });
        if (category == categories_.end())
            throw BuildError(r.Where() + ": \"category\" must name a category's folder, not \"" + pack.category + "\"");
        // The "pack/" prefix keeps a pack and a category folder of the same name from deriving
        // their ids from the same text.
        pack.id = StableId("pack/" + pack.name);
        Claim(pack.id, "pack " + pack.name);
        packs_.push_back(pack);
    }
}

}  // namespace CatalogueBuild
