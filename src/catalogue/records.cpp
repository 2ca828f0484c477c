/*
 * Turns records into JSON text and back, driven by the field lists in RecordFields. FromJson
 * derives a static Shape from the record type, lets a Sieve build a document by that shape during
 * the parse, then has ReadRecord copy the document into the record with strict type checks. ToJson
 * walks the same lists through WriteRecord. Nested records and lists recurse through the ReadValue
 * and WriteValue overloads, which are chosen by the member's C++ type. The shapes are built on
 * first use and point at one another, which works because they are function statics that live as
 * long as the process.
 */
#include "catalogue/records.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <utility>

#include "catalogue/feed_sieve.h"
#include "catalogue/record_fields.h"
#include "platform/core/log.h"

namespace {

using FeedReading::Shape;
using FeedReading::Sieve;
using RecordFields::Fields;

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// ---- What the reader keeps ----

template <typename T>
struct ListOf : std::false_type {};
template <typename T>
struct ListOf<std::vector<T>> : std::true_type {
    using Item = T;
};

// Most limits follow from the item type alone. Lists of int32_t need the owner too: in GameData
// they are category ids and get a cap, in GameFinishedDataList they are finished ids and get
// SIZE_MAX.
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

// Numbers and booleans share this shape; ReadValue tells them apart later.
const Shape& ValueShape() {
    static const Shape shape(Shape::Kind::Value);
    return shape;
}

// Every address field is named so; the other strings are texts.
const Shape& StringShape(std::string_view key) {
    static const Shape text(Shape::Kind::Text), address(Shape::Kind::Address);
    // The match is case-sensitive, so the bare "url" of a news entry needs the second test:
    // "imageUrl" and "url" are addresses, "adID" is text.
    return key.ends_with("Url") || key.ends_with("url") ? address : text;
}

// Declared ahead because list shapes and record shapes refer to each other.
template <typename Record>
const Shape& RecordShape();

// There is one static per pair of owner and item, so two int32_t lists with different owners keep
// their own limit and name.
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

// Builds the shape by walking the fields of a throwaway record, whose values do not matter. A
// record that contained itself, directly or through a list, would re-enter this static's
// initialisation, so record types must not nest in a cycle.
template <typename Record>
const Shape& RecordShape() {
    static const Shape shape = [] {
        Shape s(Shape::Kind::Record);
        Record record{};
        Fields(record, [&s](const char* key, auto& field) {
            // decltype(field) is a reference type; without the decay none of FieldShape's type
            // tests would match.
            s.fields.push_back({key, &FieldShape<Record, std::decay_t<decltype(field)>>(key)});
        });
        return s;
    }();
    return shape;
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
        // A number written with a fraction or exponent, such as 3.0, also ends here, because the
        // parser stores it as floating point.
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

// Catches the types that have no closer overload, which are the nested records.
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
        // The brackets mark an element in the error text: a number in a list of pictures gives
        // "dataList[]" must be an object.
        ReadValue(element, value, key + "[]");
        out.push_back(std::move(value));
    }
}

template <typename Record>
void ReadRecord(const Json& object, Record& record, const std::string& where) {
    if (!object.is_object()) Wrong(where, "an object");
    Fields(record, [&](const char* key, auto& field) {
        const auto found = object.find(key);
        // Null counts as absent for a field only; a null element that reaches the vector overload
        // is refused by its type check.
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
    // Fields wants a mutable record, hence the cast; the visitor takes const references, so
    // nothing is changed through it. The ordered object appends each new key, which keeps the
    // order of the field list.
    Fields(const_cast<Record&>(record), [&](const char* key, const auto& field) { WriteValue(object[key], field); });
    return object;
}

}  // namespace

template <typename Record>
Record FromJson(const std::string& text) {
    std::string_view body = text;
    // The parse gets a view past the three bytes of the mark, so the text is not copied.
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    Json document;
    Sieve sieve(document, RecordShape<Record>());
    try {
        Json::sax_parse(body, &sieve);
    } catch (const Json::exception& e) {
        // Callers need to catch only one type for bad text, whether the syntax or a field's type
        // is wrong.
        throw RecordFormatError(std::string("not valid JSON: ") + e.what());
    }
    sieve.Report();
    // Starts from the member initialisers, which ReadRecord leaves in place for absent keys.
    Record record;
    ReadRecord(document, record, "the document");
    return record;
}

template <typename Record>
std::string ToJson(const Record& record) {
    // The text is compact, on one line. dump throws the library's own exception, not
    // RecordFormatError, when a string is not valid UTF-8.
    return WriteRecord(record).dump();
}

#define SHARDLUME_RECORD_JSON(Record)                     \
    template Record FromJson<Record>(const std::string&); \
    template std::string ToJson<Record>(const Record&);
// The templates are defined in this source file, so other files can link only to the
// instantiations listed here. A new record type needs a line here as well as a Fields overload.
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
    // The page's ItemKind is not copied because its numbers mean something else: 1002 opens an
    // address for a page but is ITEM_KIND_FREE_LARGE for a picture. Fields not set here, such as
    // version and title, keep GameData's defaults.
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
