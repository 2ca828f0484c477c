#!/usr/bin/env python3
"""Writes the demo catalogue's starter scenes (assets/catalogue-src/scenes/FOLDER/NAME.json) and the
categories of its catalogue.json from the tables below. A scene file is the source of its picture:
a picture maker may add or edit one by hand; this script rewrites only the files it names.

Usage: make_scenes.py [SOURCE_FOLDER]   (default assets/catalogue-src)
"""
import json
import os
import sys

# Per category: (folder, title, pictures). A picture: "name|backdrop|subject subject ...|title"
# where a subject is a Fluent Emoji Flat name or tw:CODEPOINTS (Twemoji); the first is the main one,
# the others stand small beside it. The title is optional (the name, capitalised).
CATEGORIES = [
    ("animals", "Animals", [
        "fox|snow|fox", "lion|desert|lion sun", "tiger|hills:jungle|tiger", "elephant|desert|elephant",
        "giraffe|hills:savanna|giraffe", "zebra|hills:savanna|zebra", "panda|hills:bamboo|panda",
        "koala|hills|koala", "kangaroo|desert:outback|kangaroo", "monkey|hills:jungle|monkey banana",
        "gorilla|hills:jungle|gorilla", "bear|hills|bear", "polar-bear|snow|polar-bear|Polar Bear",
        "deer|hills:autumn|deer", "wolf|night|wolf", "hippo|water|hippopotamus|Hippo",
        "rhino|hills:savanna|rhinoceros|Rhino", "camel|desert:outback|two-hump-camel", "leopard|hills:savanna|leopard",
        "hedgehog|hills:autumn|hedgehog fallen-leaf", "sloth|hills:jungle|sloth", "lion-cub|hills:savanna|tw:1f981|Lion Face",
    ]),
    ("farm", "Farm & Pets", [
        "cow|hills|cow", "pig|hills|pig", "horse|hills|horse", "sheep|hills|ewe|Sheep", "goat|hills|goat",
        "chicken|hills|chicken", "rooster|sunset|rooster", "duck|water|duck", "rabbit|hills:spring|rabbit carrot",
        "donkey|hills:savanna|donkey", "llama|hills:autumn|llama", "dog|room|dog bone", "cat|room|cat",
        "poodle|room|poodle", "hamster|room|hamster", "mouse|room|mouse cheese-wedge",
        "black-cat|room|black-cat|Black Cat", "tractor|hills|tractor", "ox|hills|ox", "ram|hills:autumn|ram",
        "goose|water|goose", "guide-dog|road|guide-dog|Guide Dog",
    ]),
    ("birds", "Birds & Bugs", [
        "owl|night|owl", "eagle|sky|eagle", "parrot|hills:jungle|parrot", "flamingo|water|flamingo",
        "peacock|hills|peacock", "penguin|snow|penguin", "swan|water|swan", "dove|sky|dove", "bird|sky|bird",
        "blackbird|hills:autumn|blackbird", "dodo|hills:jungle|dodo", "chick|hills:spring|hatching-chick|Hatching Chick",
        "baby-chick|hills:spring|front-facing-baby-chick|Baby Chick", "butterfly|hills:spring|butterfly",
        "honeybee|hills:spring|honeybee sunflower", "ladybird|hills:spring|lady-beetle|Ladybird",
        "snail|hills|snail", "spider|sky|spider spider-web", "ant|desert|ant", "beetle|hills|beetle",
        "bee|sky|tw:1f41d|Bumblebee", "snowy-owl|snow|tw:1f989|Snowy Owl",
    ]),
    ("sea", "Sea Life", [
        "dolphin|water|dolphin", "whale|sunset|spouting-whale|Whale", "shark|underwater:shallow|shark",
        "octopus|underwater|octopus", "crab|underwater|crab", "tropical-fish|underwater|tropical-fish|Tropical Fish",
        "fish|underwater:shallow|fish", "blowfish|underwater|blowfish", "jellyfish|underwater|jellyfish",
        "squid|underwater|squid", "shrimp|underwater|shrimp", "lobster|underwater|lobster", "seal|sunset|seal",
        "turtle|underwater|turtle", "otter|water|otter", "coral|underwater|coral tropical-fish|Coral Reef",
        "shell|underwater|spiral-shell|Sea Shell", "anchor|underwater:shallow|anchor", "sailboat|water|sailboat sun",
        "sea-turtle|underwater|tw:1f422|Sea Turtle", "blue-whale|underwater:shallow|tw:1f40b|Blue Whale",
        "clownfish|underwater|tw:1f420|Striped Fish",
    ]),
    ("food", "Food", [
        "pizza|table|pizza", "burger|table|hamburger|Burger", "hot-dog|table|hot-dog|Hot Dog", "taco|table|taco",
        "sushi|table|sushi", "spaghetti|table|spaghetti", "fries|table|french-fries|French Fries",
        "sandwich|table|sandwich", "croissant|table|croissant", "bread|table|bread", "pancakes|table|pancakes",
        "waffle|table|waffle", "cheese|table|cheese-wedge|Cheese", "birthday-cake|room|birthday-cake|Birthday Cake",
        "cupcake|table|cupcake", "doughnut|table|doughnut", "ice-cream|sky|ice-cream|Ice Cream",
        "cookie|table|cookie", "lollipop|sky|lollipop", "popcorn|room|popcorn", "teapot|room|teapot",
        "pizza-slice|table|tw:1f355|Pizza Slice",
    ]),
    ("fruit", "Fruit & Veg", [
        "apple|table|red-apple|Apple", "banana|table|banana", "grapes|table|grapes", "watermelon|table|watermelon",
        "strawberry|table|strawberry", "cherries|table|cherries", "pineapple|table|pineapple", "avocado|table|avocado",
        "carrot|hills|carrot", "broccoli|table|broccoli", "corn|hills:autumn|ear-of-corn|Corn",
        "tomato|table|tomato", "lemon|table|lemon", "peach|table|peach", "pear|table|pear", "mango|table|mango",
        "coconut|desert|coconut", "eggplant|table|eggplant|Aubergine", "pumpkin-pie|table|pie|Pie",
        "green-apple|table|green-apple|Green Apple", "orange|table|tw:1f34a|Orange", "red-apple|hills|tw:1f34e|Red Apple",
    ]),
    ("places", "Places", [
        "castle|hills|castle", "japanese-castle|hills:spring|japanese-castle|Japanese Castle",
        "temple|sky|classical-building|Temple", "statue-of-liberty|sunset|statue-of-liberty|Statue of Liberty",
        "tokyo-tower|sky|tokyo-tower|Tokyo Tower", "mount-fuji|sunset|mount-fuji|Mount Fuji", "volcano|night|volcano",
        "ferris-wheel|sunset|ferris-wheel|Ferris Wheel", "roller-coaster|sky|roller-coaster|Roller Coaster",
        "carousel|night|carousel-horse|Carousel", "circus|hills|circus-tent|Circus Tent", "village|hills|houses|Village",
        "house|hills|house-with-garden|House", "church|snow|church", "mosque|desert|mosque",
        "hut|hills:jungle|hut", "hospital|road|hospital", "tent|night|tent", "moai|hills|moai|Easter Island Head",
        "school|road|school", "hotel|road|hotel", "fairy-castle|sky|tw:1f3f0|Fairy-Tale Castle",
    ]),
    ("vehicles", "Vehicles", [
        "car|road|automobile|Car", "taxi|road|taxi", "police-car|road|police-car|Police Car",
        "fire-engine|road|fire-engine|Fire Engine", "ambulance|road|ambulance", "bus|road|bus",
        "lorry|road|articulated-lorry|Lorry", "racing-car|road|racing-car|Racing Car", "motorcycle|road|motorcycle",
        "scooter|road|motor-scooter|Scooter", "bicycle|road|bicycle", "skateboard|road|skateboard",
        "steam-train|hills|locomotive|Steam Train", "bullet-train|hills|bullet-train|Bullet Train",
        "tram|road|tram", "airplane|sky|airplane|Aeroplane", "helicopter|sky|helicopter",
        "speedboat|water|speedboat", "ship|water|passenger-ship|Ship", "canoe|water|canoe",
        "pickup-truck|desert|pickup-truck|Pickup Truck", "locomotive|hills:autumn|tw:1f682|Locomotive",
    ]),
    ("garden", "Garden", [
        "sunflower|hills|sunflower", "tulip|hills:spring|tulip", "rose|hills|rose", "hibiscus|hills:jungle|hibiscus",
        "cherry-blossom|sky|cherry-blossom|Cherry Blossom", "bouquet|room|bouquet", "lotus|water|lotus",
        "hyacinth|hills:spring|hyacinth", "potted-plant|room|potted-plant|Potted Plant", "cactus|desert|cactus",
        "palm-tree|desert|palm-tree|Palm Tree", "fir-tree|snow|evergreen-tree|Fir Tree",
        "oak-tree|hills|deciduous-tree|Tree", "seedling|hills:spring|seedling", "clover|hills|four-leaf-clover|Clover",
        "mushroom|hills:autumn|mushroom", "maple-leaf|hills:autumn|maple-leaf|Maple Leaf", "herb|room|herb",
        "blossom|sky|blossom", "rainbow|sky|rainbow", "desert-cactus|desert|tw:1f335|Saguaro",
        "hibiscus-red|sky|tw:1f33a|Red Hibiscus",
    ]),
    ("holidays", "Seasons & Holidays", [
        "christmas-tree|snow|christmas-tree wrapped-gift|Christmas Tree", "santa|snow|santa-claus|Santa Claus",
        "snowman|snow|snowman", "gift|room|wrapped-gift|Present", "pumpkin|night|jack-o-lantern|Jack-o'-Lantern",
        "ghost|night|ghost", "fireworks|night|fireworks", "party|room|party-popper balloon|Party",
        "balloon|sky|balloon", "lantern|night|red-paper-lantern|Lantern", "menorah|room|menorah",
        "candle|night|candle", "carp-streamer|sky|carp-streamer|Carp Streamer", "snowflake|snow|snowflake",
        "sled|snow|sled", "ice-skate|night|ice-skate|Ice Skate", "umbrella|sky|umbrella-with-rain-drops|Umbrella",
        "kite|sky|kite", "beach|water|umbrella-on-ground|Beach Umbrella", "autumn-leaves|hills:autumn|fallen-leaf|Fallen Leaves",
        "halloween|night|tw:1f383|Halloween", "winter-snowman|snow|tw:2603|Snowman in the Snow",
    ]),
    ("space", "Space", [
        "rocket|space|rocket", "flying-saucer|space|flying-saucer|Flying Saucer", "alien|space|alien",
        "astronaut|space|astronaut", "saturn|space|ringed-planet|Saturn", "earth|space|globe-showing-europe-africa|Earth",
        "americas|space|globe-showing-americas|The Americas", "asia|space|globe-showing-asia-australia|Asia",
        "full-moon|night|full-moon|Full Moon", "crescent-moon|night|crescent-moon|Crescent Moon", "sun|sky|sun",
        "comet|space|comet", "shooting-star|night|shooting-star|Shooting Star", "planet|space|tw:1fa90|Ringed Planet",
        "telescope|night|telescope", "robot|space|robot", "space-invader|sky|alien-monster|Space Invader",
        "star|night|star", "glowing-star|space|glowing-star|Glowing Star", "satellite-dish|night|satellite-antenna|Satellite Dish",
        "moon-rocket|space|tw:1f680|Moon Rocket", "blue-planet|space|tw:1f30d|Blue Planet",
    ]),
    ("bonus", None, [
        "gift-1|snow|wrapped-gift snowflake|Winter Gift", "gift-2|night|fireworks|New Year",
        "gift-3|snow|snowman christmas-tree|Snowy Evening",
    ]),
]

# Backdrop variants: a palette over the backdrop's own colours.
PALETTES = {
    "jungle": ["#7cc4a0", "#d6f0c8", "#3f9a48", "#24702e"],
    "savanna": ["#f0b46a", "#fbe3a8", "#c8b45a", "#a48a3a"],
    "bamboo": ["#a8d8b0", "#e8f6e0", "#6fae58", "#4c8c3c"],
    "autumn": ["#8fb8e0", "#f2dcc0", "#d88a3a", "#a85a26"],
    "spring": ["#9ed0f4", "#eaf6ff", "#9ad26a", "#68b04a"],
    "outback": ["#4a90d9", "#bfe0f7", "#c0603a", "#8c3e26"],
    "dusk": ["#3a4a9a", "#8a6ac0", "#fffbe0", "#d0a0e0"],
    "shallow": ["#8adce6", "#36b4c8", "#f0dca0", "#e0f6fa"],
}

# Companions' places: beside the main subject, then in the other corners.
COMPANIONS = [(0.8, 0.2, 0.24), (0.82, 0.8, 0.26), (0.2, 0.22, 0.22)]
# Piece counts taken in turn: most pictures are solved in a minute or two; a few are quick, a few long.
COUNTS = [1200, 1800, 2200, 900, 2600, 1500, 2000, 3000, 1000, 1600, 1400, 3600,
          800, 2000, 1300, 2400, 500, 1100, 1800, 1300, 1700, 4800]
# The library's greatest challenge (as many pieces as a picture may have), and a first picture that
# a new player solves quickly.
PIECES = {"sea/coral": 21844, "animals/fox": 800, "food/croissant": 1600, "fruit/pineapple": 1800}
# Cells in the order shown: six grid cells (whole rows of two and of three), then a full-width cell,
# and so on, the last few grid cells full-width too, so that no row is left half empty on a phone or a
# tablet.
LARGE_EVERY = 7


def art(token):
    return "twemoji:" + token[3:] if token.startswith("tw:") else "fluent-emoji-flat:" + token


def title_of(name):
    return name.replace("-", " ").capitalize()


def scene(folder, index, line):
    parts = line.split("|")
    name, backdrop, subjects = parts[0], parts[1], parts[2].split()
    kind, _, variant = backdrop.partition(":")
    background = {"kind": kind, "seed": index + 1}
    if variant:
        background["palette"] = PALETTES[variant]
    placed = [{"art": art(subjects[0]), "x": 0.5 if len(subjects) == 1 else 0.44,
               "y": 0.56, "size": 0.64 if len(subjects) == 1 else 0.58}]
    for token, (x, y, size) in zip(subjects[1:], COMPANIONS):
        placed.append({"art": art(token), "x": x, "y": y, "size": size})
    pieces = PIECES.get(folder + "/" + name, COUNTS[(index * 7 + len(folder)) % len(COUNTS)])
    return name, {"title": parts[3] if len(parts) > 3 else title_of(name), "background": background,
                  "subjects": placed, "pieces": pieces, "seed": index + 1}


def categories():
    entries = []
    for folder, title, pictures in CATEGORIES:
        if title is None:
            continue
        order = [p.split("|")[0] for p in pictures]
        tail = (len(order) % LARGE_EVERY) % (LARGE_EVERY - 1)
        large = order[LARGE_EVERY - 1::LARGE_EVERY] + (order[len(order) - tail:] if tail else [])
        entries.append({"folder": folder, "title": title, "order": order, "large": large,
                        "new": order[1:3], "videoReward": [order[9]]})
    return entries + [{"title": "Bonus", "bonus": True}]


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "assets/catalogue-src"
    description = os.path.join(source, "catalogue.json")
    with open(description) as f:
        catalogue = json.load(f)
    catalogue["categories"] = categories()
    # Daily pictures take turns across the categories; more of them than 60 days, so none comes
    # back within two months.
    lists = [[folder + "/" + p.split("|")[0] for p in pictures][1::3] for folder, title, pictures in CATEGORIES if title]
    catalogue["daily"]["pictures"] = [l[i] for i in range(max(map(len, lists))) for l in lists if i < len(l)]
    with open(description, "w") as out:
        json.dump(catalogue, out, indent=1)
        out.write("\n")
    for folder, _, pictures in CATEGORIES:
        os.makedirs(os.path.join(source, "scenes", folder), exist_ok=True)
        for i, line in enumerate(pictures):
            name, data = scene(folder, i, line)
            with open(os.path.join(source, "scenes", folder, name + ".json"), "w") as out:
                json.dump(data, out, indent=1)
                out.write("\n")


if __name__ == "__main__":
    main()
