#include "catalogue/records.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/log.h"

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Every record lists its fields once; the reader and the writer both walk that list.
template <typename V>
void Fields(GameData& r, V&& v) {
    v("itemID", r.itemID);
    v("imageUrl", r.imageUrl);
    v("thumbUrl", r.thumbUrl);
    v("mapUrl", r.mapUrl);
    v("itemKind", r.itemKind);
    v("year", r.year);
    v("month", r.month);
    v("day", r.day);
    v("title", r.title);
    v("hintFree", r.hintFree);
    v("parentID", r.parentID);
    v("isFinished", r.isFinished);
    v("childUrl", r.childUrl);
    v("version", r.version);
    v("subTitle", r.subTitle);
    v("description", r.description);
    v("categoryids", r.categoryids);
    v("complexArt", r.complexArt);
}
template <typename V>
void Fields(GameDataList& r, V&& v) {
    v("dataList", r.dataList);
}
template <typename V>
void Fields(Category& r, V&& v) {
    v("title", r.title);
    v("categoryID", r.categoryID);
    v("requestUrl", r.requestUrl);
    v("achievement", r.achievement);
    v("bonus", r.bonus);
}
template <typename V>
void Fields(CategoryList& r, V&& v) {
    v("dataList", r.dataList);
}
template <typename V>
void Fields(PageItem& r, V&& v) {
    v("Title", r.Title);
    v("SubTitle", r.SubTitle);
    v("ThumbUrl", r.ThumbUrl);
    v("ItemID", r.ItemID);
    v("RequestUrl", r.RequestUrl);
    v("ItemKind", r.ItemKind);
    v("HintFree", r.HintFree);
    v("ImageUrl", r.ImageUrl);
    v("MapUrl", r.MapUrl);
    v("PieceUrl", r.PieceUrl);
    v("Action", r.Action);
    v("Day", r.Day);
    v("Month", r.Month);
    v("Year", r.Year);
    v("ActiveFrom", r.ActiveFrom);
    v("ActiveEnd", r.ActiveEnd);
    v("categoryids", r.categoryids);
}
template <typename V>
void Fields(PageItemDataList& r, V&& v) {
    v("pages", r.pages);
}
template <typename V>
void Fields(GameFinishedDataList& r, V&& v) {
    v("dataList", r.dataList);
}
template <typename V>
void Fields(DataCache& r, V&& v) {
    v("fileName", r.fileName);
    v("dateTime", r.dateTime);
}
template <typename V>
void Fields(DataCacheDataList& r, V&& v) {
    v("dataCaches", r.dataCaches);
}
template <typename V>
void Fields(AdDisplayConfig& r, V&& v) {
    v("fullBeforePlay", r.fullBeforePlay);
    v("fullAfterPlay", r.fullAfterPlay);
}
template <typename V>
void Fields(AdConfig& r, V&& v) {
    v("adProvider", r.adProvider);
    v("adKind", r.adKind);
    v("adID", r.adID);
    v("extraTag", r.extraTag);
}
template <typename V>
void Fields(SampleAdNetwork& r, V&& v) {
    v("adProvider", r.adProvider);
    v("fill", r.fill);
    v("failRequest", r.failRequest);
    v("loadDelayMs", r.loadDelayMs);
    v("videoMs", r.videoMs);
}
template <typename V>
void Fields(AdConfigs& r, V&& v) {
    v("listAdConfig", r.listAdConfig);
    v("sampleNetworks", r.sampleNetworks);
}
template <typename V>
void Fields(NewsItem& r, V&& v) {
    v("title", r.title);
    v("subTitle", r.subTitle);
    v("url", r.url);
    v("thumbUrl", r.thumbUrl);
    v("buttonTitle", r.buttonTitle);
}
template <typename V>
void Fields(NewsItemDataList& r, V&& v) {
    v("dataList", r.dataList);
}

// ---- What the reader keeps ----

// The reader's plan of a record: the keys it reads and what it keeps of each value. The parse
// builds only that, so keys that no field has, entries past a list's limit and anything nested
// where a plain value belongs never take memory.
struct Shape {
    enum class Kind { Value, Text, Address, Record, List };
    struct Field {
        const char* key;
        const Shape* shape;
    };
    explicit Shape(Kind kind) : kind(kind) {}
    Kind kind;
    std::vector<Field> fields;    // of a record
    const Shape* item = nullptr;  // of a list
    size_t maxItems = SIZE_MAX;
    const char* items = "";  // what a list's entries are, for the log
};

template <typename T>
struct ListOf : std::false_type {};
template <typename T>
struct ListOf<std::vector<T>> : std::true_type {
    using Item = T;
};

template <typename Owner, typename Item>
constexpr size_t MaxItems() {
    if constexpr (std::is_same_v<Item, GameData>) return FeedLimits::MAX_PICTURES;
    if constexpr (std::is_same_v<Item, Category>) return FeedLimits::MAX_CATEGORIES;
    if constexpr (std::is_same_v<Item, PageItem> || std::is_same_v<Item, NewsItem>) return FeedLimits::MAX_PAGES;
    if constexpr (std::is_same_v<Item, AdConfig> || std::is_same_v<Item, SampleAdNetwork>)
        return FeedLimits::MAX_PLACEMENTS;
    if constexpr (std::is_same_v<Owner, GameData> || std::is_same_v<Owner, PageItem>)
        return FeedLimits::MAX_CATEGORY_IDS;
    return SIZE_MAX;  // the store's own lists: progress is never cut
}

template <typename Owner, typename Item>
constexpr const char* ItemsName() {
    if constexpr (std::is_same_v<Item, GameData>) return "pictures";
    if constexpr (std::is_same_v<Item, Category>) return "categories";
    if constexpr (std::is_same_v<Item, PageItem>) return "top pages";
    if constexpr (std::is_same_v<Item, NewsItem>) return "news entries";
    if constexpr (std::is_same_v<Item, AdConfig>) return "ad placements";
    if constexpr (std::is_same_v<Item, SampleAdNetwork>) return "sample ad networks";
    return "category ids";
}

const Shape& ValueShape() {
    static const Shape shape(Shape::Kind::Value);
    return shape;
}

// Every address field is named so; the other strings are texts.
const Shape& StringShape(std::string_view key) {
    static const Shape text(Shape::Kind::Text), address(Shape::Kind::Address);
    return key.ends_with("Url") || key.ends_with("url") ? address : text;
}

template <typename Record>
const Shape& RecordShape();

template <typename Owner, typename Item>
const Shape& ListShape() {
    static const Shape shape = [] {
        Shape s(Shape::Kind::List);
        if constexpr (std::is_same_v<Item, int32_t>) {
            s.item = &ValueShape();
        } else {
            s.item = &RecordShape<Item>();
        }
        s.maxItems = MaxItems<Owner, Item>();
        s.items = ItemsName<Owner, Item>();
        return s;
    }();
    return shape;
}

template <typename Owner, typename Field>
const Shape& FieldShape(const char* key) {
    if constexpr (std::is_same_v<Field, int32_t> || std::is_same_v<Field, bool>) {
        return ValueShape();
    } else if constexpr (std::is_same_v<Field, std::string>) {
        return StringShape(key);
    } else if constexpr (ListOf<Field>::value) {
        return ListShape<Owner, typename ListOf<Field>::Item>();
    } else {
        return RecordShape<Field>();
    }
}

template <typename Record>
const Shape& RecordShape() {
    static const Shape shape = [] {
        Shape s(Shape::Kind::Record);
        Record record{};
        Fields(record, [&s](const char* key, auto& field) {
            s.fields.push_back({key, &FieldShape<Record, std::decay_t<decltype(field)>>(key)});
        });
        return s;
    }();
    return shape;
}

// Builds the document from the parser's events, keeping only what the shape reads. A container
// where the shape wants something else is kept empty: the read then fails on it as it would whole.
class Sieve {
public:
    Sieve(Json& root, const Shape& shape) : root(root), rootShape(shape) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(Json::number_integer_t v) { return Value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Value(v); }
    bool binary(Json::binary_t&) { return Value(nullptr); }
    bool string(Json::string_t& v);
    bool start_object(std::size_t) { return Open(Shape::Kind::Record, Json::object()); }
    bool start_array(std::size_t) { return Open(Shape::Kind::List, Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(Json::string_t& name);
    bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
        throw RecordFormatError(std::string("not valid JSON: ") + e.what());
    }

    // Logs what was left out, if anything.
    void Report() const;

private:
    struct Slot {
        Json* node = nullptr;  // none: the value is not kept
        const Shape* shape = nullptr;
    };
    struct Container {
        Json* node;
        const Shape* shape;
        size_t items = 0;  // of a list, counted past its limit
    };
    Slot Next();
    template <typename V>
    bool Value(V&& v) {
        if (const Slot slot = Next(); slot.node) *slot.node = std::forward<V>(v);
        return true;
    }
    bool Open(Shape::Kind kind, Json empty);
    bool Close();

    Json& root;
    const Shape& rootShape;
    std::vector<Container> open;
    size_t skipping = 0;  // depth inside a container nothing of which is kept
    Slot keyed;           // where the value of the last key goes
    size_t listsCut = 0, textsCut = 0, addressesDropped = 0;
    size_t firstCutCount = 0, firstCutLimit = 0;
    const char* firstCutItems = "";
};

Sieve::Slot Sieve::Next() {
    if (skipping) return {};
    if (open.empty()) return {&root, &rootShape};
    Container& c = open.back();
    if (c.node->is_object()) return std::exchange(keyed, {});
    if (++c.items > c.shape->maxItems) return {};
    return {&c.node->emplace_back(), c.shape->item};
}

bool Sieve::string(Json::string_t& v) {
    const Slot slot = Next();
    if (!slot.node) return true;
    if (v.size() > FeedLimits::MAX_TEXT_BYTES) {
        if (slot.shape->kind == Shape::Kind::Address) {
            ++addressesDropped;
            return true;  // left null: read as absent
        }
        if (slot.shape->kind == Shape::Kind::Text) {
            // Not inside a character: back off to the start of the one the limit falls in.
            size_t end = FeedLimits::MAX_TEXT_BYTES;
            while (end > 0 && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80) --end;
            v.resize(end);
            ++textsCut;
        } else {
            v.clear();  // a string where none belongs fails the read all the same
        }
    }
    *slot.node = std::move(v);
    return true;
}

bool Sieve::Open(Shape::Kind kind, Json empty) {
    const Slot slot = Next();
    if (slot.node) *slot.node = std::move(empty);
    if (!slot.node || slot.shape->kind != kind) {
        ++skipping;
        return true;
    }
    open.push_back({slot.node, slot.shape});
    return true;
}

bool Sieve::Close() {
    if (skipping) {
        --skipping;
        return true;
    }
    const Container& c = open.back();
    if (c.items > c.shape->maxItems && listsCut++ == 0) {
        firstCutCount = c.items;
        firstCutLimit = c.shape->maxItems;
        firstCutItems = c.shape->items;
    }
    open.pop_back();
    return true;
}

bool Sieve::key(Json::string_t& name) {
    keyed = {};
    if (skipping) return true;
    const Container& c = open.back();
    for (const Shape::Field& field : c.shape->fields) {
        if (name == field.key) {
            keyed = {&(*c.node)[name], field.shape};
            break;
        }
    }
    return true;
}

void Sieve::Report() const {
    if (listsCut) {
        Log::Warning("feed read in part: a list of " + std::to_string(firstCutCount) + " " + firstCutItems +
                     ", of which the first " + std::to_string(firstCutLimit) + " are kept" +
                     (listsCut > 1 ? " (" + std::to_string(listsCut - 1) + " more lists cut the same way)" : ""));
    }
    if (textsCut || addressesDropped) {
        Log::Warning("feed read in part: " + std::to_string(textsCut) + " texts cut to " +
                     std::to_string(FeedLimits::MAX_TEXT_BYTES) + " bytes, " + std::to_string(addressesDropped) +
                     " longer addresses left out");
    }
}

[[noreturn]] void Wrong(const std::string& key, const char* expected) {
    throw RecordFormatError("\"" + key + "\" must be " + expected);
}

template <typename Record>
void ReadRecord(const Json& object, Record& record, const std::string& where);

void ReadValue(const Json& j, int32_t& out, const std::string& key) {
    if (j.is_number_integer()) {
        const auto value = j.get<int64_t>();
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            Wrong(key, "a 32-bit integer");
        }
        out = static_cast<int32_t>(value);
    } else if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            Wrong(key, "a 32-bit integer");
        out = static_cast<int32_t>(j.get<uint64_t>());
    } else {
        Wrong(key, "an integer");
    }
}

void ReadValue(const Json& j, bool& out, const std::string& key) {
    if (!j.is_boolean()) Wrong(key, "true or false");
    out = j.get<bool>();
}

void ReadValue(const Json& j, std::string& out, const std::string& key) {
    if (!j.is_string()) Wrong(key, "a string");
    out = j.get<std::string>();
}

template <typename Record>
void ReadValue(const Json& j, Record& out, const std::string& key) {
    ReadRecord(j, out, key);
}

template <typename T>
void ReadValue(const Json& j, std::vector<T>& out, const std::string& key) {
    if (!j.is_array()) Wrong(key, "an array");
    out.clear();
    out.reserve(j.size());
    for (const Json& element : j) {
        T value{};
        ReadValue(element, value, key + "[]");
        out.push_back(std::move(value));
    }
}

template <typename Record>
void ReadRecord(const Json& object, Record& record, const std::string& where) {
    if (!object.is_object()) Wrong(where, "an object");
    Fields(record, [&](const char* key, auto& field) {
        const auto found = object.find(key);
        if (found == object.end() || found->is_null()) return;  // absent: the default stays
        ReadValue(*found, field, key);
    });
}

void WriteValue(OrderedJson& j, const int32_t& v) { j = v; }
void WriteValue(OrderedJson& j, const bool& v) { j = v; }
void WriteValue(OrderedJson& j, const std::string& v) { j = v; }

template <typename Record>
OrderedJson WriteRecord(const Record& record);

template <typename Record>
void WriteValue(OrderedJson& j, const Record& v) {
    j = WriteRecord(v);
}

template <typename T>
void WriteValue(OrderedJson& j, const std::vector<T>& v) {
    j = OrderedJson::array();
    for (const T& element : v) {
        OrderedJson item;
        WriteValue(item, element);
        j.push_back(std::move(item));
    }
}

template <typename Record>
OrderedJson WriteRecord(const Record& record) {
    OrderedJson object = OrderedJson::object();
    Fields(const_cast<Record&>(record), [&](const char* key, const auto& field) { WriteValue(object[key], field); });
    return object;
}

}  // namespace

template <typename Record>
Record FromJson(const std::string& text) {
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    Json document;
    Sieve sieve(document, RecordShape<Record>());
    try {
        Json::sax_parse(body, &sieve);
    } catch (const Json::exception& e) {
        throw RecordFormatError(std::string("not valid JSON: ") + e.what());
    }
    sieve.Report();
    Record record;
    ReadRecord(document, record, "the document");
    return record;
}

template <typename Record>
std::string ToJson(const Record& record) {
    return WriteRecord(record).dump();
}

#define SHARDLUME_RECORD_JSON(Record)                     \
    template Record FromJson<Record>(const std::string&); \
    template std::string ToJson<Record>(const Record&);
SHARDLUME_RECORD_JSON(GameData)
SHARDLUME_RECORD_JSON(GameDataList)
SHARDLUME_RECORD_JSON(Category)
SHARDLUME_RECORD_JSON(CategoryList)
SHARDLUME_RECORD_JSON(PageItem)
SHARDLUME_RECORD_JSON(PageItemDataList)
SHARDLUME_RECORD_JSON(GameFinishedDataList)
SHARDLUME_RECORD_JSON(DataCache)
SHARDLUME_RECORD_JSON(DataCacheDataList)
SHARDLUME_RECORD_JSON(AdDisplayConfig)
SHARDLUME_RECORD_JSON(AdConfig)
SHARDLUME_RECORD_JSON(SampleAdNetwork)
SHARDLUME_RECORD_JSON(AdConfigs)
SHARDLUME_RECORD_JSON(NewsItem)
SHARDLUME_RECORD_JSON(NewsItemDataList)
#undef SHARDLUME_RECORD_JSON

GameData PageItem::CreateGameData() const {
    GameData data;
    data.itemID = ItemID;
    data.itemKind = GameData::ITEM_KIND_FREE_MEDIUM;
    data.thumbUrl = ThumbUrl;
    data.imageUrl = ImageUrl;
    data.mapUrl = MapUrl;
    data.isFinished = false;
    data.hintFree = HintFree;
    data.day = Day;
    data.month = Month;
    data.year = Year;
    if (!categoryids.empty()) data.categoryids = categoryids;
    return data;
}
