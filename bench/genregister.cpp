/*
 * Generates a register of invented equipment items for the benchmarks. The program's own
 * CreateDatabase makes the empty file, with DataDir pointed at the target folder only for that
 * step. fill then inserts count rows into tvr_data through one prepared statement inside one
 * transaction. Every value comes from a single seeded Random, so the same seed and count give the
 * same rows, as long as the order of draws in fill and its helpers is kept. A weighted table of
 * equipment groups decides the name, serial format, IMEI and MAC counts and value range, while
 * fixed Polish word lists supply descriptions, events and receipts.
 */
#include "genregister.h"

#include "platform/database.h"
#include "store/funkcje.h"
#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// splitmix64: small and fast, and unlike the standard distributions it yields the same items with every
// standard library.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }

    std::uint64_t next()
    {
        // The state advances by a fixed step before mixing, so successive calls walk one sequence
        // that is fixed by the seed.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 .. n-1; the modulo's bias is far below anything a benchmark notices.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Both ends are included: between(50, 200) draws below(151), which gives 0..150, so the result
    // is 50..200.
    int between(int low, int high) { return low + below(high - low + 1); }
    // The result is true for percent of the 100 values, so chance(0) is never true and chance(100)
    // always is.
    bool chance(int percent) { return below(100) < percent; }

    template <typename T>
    const T& pick(const std::vector<T>& list)
    {
        // Each pick uses exactly one draw, like every other helper call, so adding or removing a
        // pick anywhere shifts every later value.
        return list[static_cast<std::size_t>(below(static_cast<int>(list.size())))];
    }

private:
    std::uint64_t m_state;
};

using Words = std::vector<std::string_view>;

struct Brand
{
    std::string_view name;
    Words models;
};

// Selects the shape of numer_ident that serialNumber writes for a group.
enum class Serial { Frame, Device, Vin, Digits };

// One sort of equipment: what it is called, who makes it, and which identifiers it carries.
struct Group
{
    int kind; // tvr_rodzaj.id
    // The weights of the twelve groups add up to 100, so each weight is that group's percentage of
    // the items.
    int weight;
    Words nouns;
    std::vector<Brand> brands;
    Words sizes;
    Serial serial;
    int imeiPercent; // items with a first IMEI; half of them also have a second one
    // At most three, because fill has only three MAC slots.
    int macs;        // network addresses such a device usually has
    int minValue;    // zł
    int maxValue;
    Words details;
};

// Shared by both bicycle groups.
const Words bikeSizes = {"S", "M", "L", "XL", "17\"", "19\"", "21\"", "26\"", "27,5\"", "28\"", "29\""};

// The tables keep one group to a block, its fields in the order of Group; the formatter would give
// each field a line of its own.
// clang-format off
const Words bikeDetails = {
    "Błotniki i bagażnik tylny.",          "Siodełko skórzane w kolorze brązowym.", "Przerzutki Shimano Deore.",
    "Hamulce tarczowe hydrauliczne.",      "Koszyk wiklinowy na kierownicy.",       "Oświetlenie na dynamo w piaście.",
    "Opony Schwalbe Marathon.",            "Amortyzator RockShox z blokadą.",       "Dzwonek i lusterko na kierownicy.",
    "Nóżka centralna.",                    "Pedały zatrzaskowe SPD.",               "Uchwyt na bidon pod ramą.",
};

const std::vector<Group>& groups()
{
    // Each entry, in field order, holds the kind, the weight, the nouns, the brands with their
    // models, the sizes, the serial shape, the IMEI percentage, the MAC count, the minimum and
    // maximum value in zł, and the group's own detail phrases. Only phones and tablets have a
    // non-zero IMEI percentage.
    static const std::vector<Group> all = {
        {1, 26, {"Rower górski", "Rower szosowy", "Rower miejski", "Rower trekkingowy", "Rower crossowy",
                 "Rower gravel", "Rower dziecięcy"},
         {{"Kross", {"Hexagon 5.0", "Level 2.0", "Esker 4.0", "Trans 3.0", "Lea 6.0", "Evado 4.0", "Vento 2.0"}},
          {"Romet", {"Rambler R9.2", "Orkan 2 M", "Wagant 3", "Jolene 7.1", "Huragan"}},
          {"Giant", {"Talon 2", "Escape 3", "TCR Advanced", "Revolt 2"}},
          {"Trek", {"Marlin 5", "FX 2", "Domane AL 2", "Dual Sport 3"}},
          {"Merida", {"Big.Nine 100", "Crossway 20", "Scultura 200", "Speeder 100"}},
          {"Cube", {"Aim Pro", "Attention", "Nature EXC", "Kathmandu Pro"}},
          {"Specialized", {"Rockhopper", "Sirrus 2.0", "Allez"}},
          {"Author", {"Solution", "Outset", "Grand"}},
          {"Unibike", {"Fusion", "Viper", "Emotion"}},
          {"Le Grand", {"Madison 3", "Lille 5"}},
          {"Cannondale", {"Trail 7", "Quick 4", "Topstone 4"}}},
         bikeSizes, Serial::Frame, 0, 0, 700, 9000, bikeDetails},
        {2, 8, {"Rower elektryczny", "Rower elektryczny miejski", "Rower elektryczny górski"},
         {{"Kross", {"Trans Hybrid 3.0", "Level Boost 1.0"}},
          {"Ecobike", {"Basic", "Cortina", "SX4"}},
          {"Cube", {"Reaction Hybrid", "Kathmandu Hybrid"}},
          {"Haibike", {"AllMtn 3", "Trekking 5"}},
          {"Orbea", {"Vibe H30", "Wild FS"}},
          {"Romet", {"e-Wagant 2.0", "ERM 100"}},
          {"Giant", {"Explore E+ 2"}}},
         bikeSizes, Serial::Frame, 0, 1, 4000, 22000,
         {"Bateria w ramie 500 Wh.", "Silnik centralny Bosch Performance.", "Wyświetlacz kolorowy na kierownicy.",
          "Ładowarka została w domu.", "Bagażnik z uchwytem na sakwy.", "Błotniki i oświetlenie zasilane z baterii."}},
        {3, 3, {"Skuter", "Motorower"},
         {{"Romet", {"Zetka 50", "Pony 50"}},
          {"Honda", {"Vision 50", "Dio"}},
          {"Yamaha", {"Neos 50", "Aerox 4"}},
          {"Piaggio", {"Zip 50", "Liberty 50"}},
          {"Vespa", {"Primavera 50", "Sprint 50"}},
          {"Junak", {"904", "Retro 50"}}},
         {"50 cm³"}, Serial::Vin, 0, 0, 2500, 14000,
         {"Kufer centralny.", "Szyba przednia.", "Kask w kufrze.", "Osłony dłoni na kierownicy.",
          "Porysowany lewy bok owiewki."}},
        {4, 22, {"Telefon", "Smartfon", "Telefon komórkowy"},
         {{"Samsung", {"Galaxy S21", "Galaxy A52", "Galaxy A14", "Galaxy S23 Ultra", "Galaxy Z Flip4"}},
          {"Apple", {"iPhone 11", "iPhone 12", "iPhone 13 Pro", "iPhone 14", "iPhone SE"}},
          {"Xiaomi", {"Redmi Note 11", "Redmi 10", "12T", "Poco X5"}},
          {"Motorola", {"Moto G52", "Edge 30", "Moto E13"}},
          {"Oppo", {"A57", "Reno8"}},
          {"Huawei", {"P30 Lite", "P40", "Nova 9"}},
          {"Realme", {"9 Pro", "C35"}},
          {"Nokia", {"G21", "3310"}},
          {"OnePlus", {"Nord 2", "10 Pro"}}},
         {"5,8\"", "6,1\"", "6,5\"", "6,7\""}, Serial::Device, 100, 2, 300, 6500,
         {"Etui z klapką w kolorze granatowym.", "Szkło ochronne pęknięte w prawym górnym rogu.",
          "Karta SIM sieci Orange.",
          "Zablokowany kodem PIN i odciskiem palca.", "Potrójny aparat z tyłu.", "Naklejka z kotem na obudowie."}},
        {5, 6, {"Tablet"},
         {{"Apple", {"iPad Air", "iPad 9", "iPad mini 6"}},
          {"Samsung", {"Galaxy Tab A8", "Galaxy Tab S7"}},
          {"Lenovo", {"Tab M10", "Tab P11"}},
          {"Huawei", {"MatePad 11"}},
          {"Xiaomi", {"Pad 5"}}},
         {"8\"", "10,1\"", "11\"", "12,9\""}, Serial::Device, 40, 1, 500, 5000,
         {"Etui z klawiaturą.", "Rysik w komplecie.", "Pęknięty narożnik obudowy.",
          "Konto dziecka z kontrolą rodzicielską."}},
        {6, 10, {"Laptop", "Notebook"},
         {{"Lenovo", {"ThinkPad T14", "IdeaPad 3", "Legion 5"}},
          {"Dell", {"Latitude 5420", "XPS 13", "Inspiron 15"}},
          {"HP", {"ProBook 450", "Pavilion 15", "EliteBook 840"}},
          {"Asus", {"VivoBook 15", "ZenBook 14", "TUF Gaming F15"}},
          {"Acer", {"Aspire 5", "Nitro 5", "Swift 3"}},
          {"Apple", {"MacBook Air M1", "MacBook Pro 14"}},
          {"MSI", {"Modern 14", "Katana GF66"}}},
         {"13,3\"", "14\"", "15,6\"", "17,3\""}, Serial::Device, 0, 2, 1200, 12000,
         {"Naklejki na klapie.", "Brak jednego klawisza.", "Zasilacz w komplecie.",
          "Torba na laptopa w kolorze czarnym.",
          "Zainstalowany system Windows 11.", "Numer inwentarzowy firmy na spodzie."}},
        {7, 3, {"Komputer stacjonarny", "Serwer", "Mini PC"},
         {{"Dell", {"OptiPlex 7090", "PowerEdge T40"}},
          {"HP", {"ProDesk 400", "EliteDesk 800"}},
          {"Lenovo", {"ThinkCentre M70q"}},
          {"Intel", {"NUC 11"}},
          {"Apple", {"Mac mini M2"}}},
         {"Tower", "SFF", "Mini"}, Serial::Device, 0, 3, 1500, 15000,
         {"Dwa dyski SSD.", "Karta graficzna NVIDIA GeForce.", "Monitor nie został skradziony.",
          "Obudowa z panelem z hartowanego szkła."}},
        {8, 4, {"Hulajnoga", "Hulajnoga dziecięca", "Hulajnoga wyczynowa"},
         {{"Oxelo", {"Town 9", "Mid 5"}},
          {"Micro", {"Maxi", "Speed+"}},
          {"Frugal", {"Hustle"}},
          {"Razor", {"A5 Lux"}},
          {"Spokey", {"Ultra"}}},
         {"145 mm", "200 mm", "230 mm"}, Serial::Digits, 0, 0, 150, 1200,
         {"Składana kierownica.", "Przednie koło wymienione na nowe.", "Naklejki z bohaterami bajek.",
          "Podest z gumową nakładką."}},
        {9, 7, {"Hulajnoga elektryczna"},
         {{"Xiaomi", {"Mi Scooter 3", "Mi Scooter Pro 2", "Scooter 4 Pro"}},
          {"Segway", {"Ninebot Max G30", "Ninebot E25"}},
          {"Motus", {"Scooty 10"}},
          {"Kugoo", {"S1 Pro", "G2 Pro"}},
          {"Inmotion", {"L9"}}},
         {"8,5\"", "10\""}, Serial::Digits, 0, 1, 1200, 4500,
         {"Zasięg około 30 km.", "Zablokowana w aplikacji producenta.", "Uchwyt na telefon na kierownicy.",
          "Tylne światło stop wymienione."}},
        {10, 5, {"Aparat fotograficzny", "Dron", "Konsola do gier", "Zegarek sportowy", "Słuchawki bezprzewodowe"},
         {{"Canon", {"EOS 250D", "PowerShot G7"}},
          {"Nikon", {"D3500", "Z50"}},
          {"DJI", {"Mini 3", "Mavic Air 2"}},
          {"Sony", {"PlayStation 5", "WH-1000XM4"}},
          {"Nintendo", {"Switch OLED"}},
          {"Garmin", {"Fenix 7", "Forerunner 255"}}},
         {""}, Serial::Device, 0, 1, 200, 8000,
         {"Pokrowiec w komplecie.", "Zapasowy akumulator.", "Karta pamięci 64 GB w środku.",
          "Pasek w kolorze oliwkowym."}},
        {11, 3, {"Motocykl"},
         {{"Honda", {"CB500F", "Africa Twin", "CBR 650R"}},
          {"Yamaha", {"MT-07", "Tenere 700", "R125"}},
          {"Kawasaki", {"Z650", "Ninja 400", "Versys 650"}},
          {"Suzuki", {"SV650", "V-Strom 650"}},
          {"BMW", {"R 1250 GS", "F 900 R"}},
          {"KTM", {"Duke 390", "690 Enduro"}}},
         {"125 cm³", "400 cm³", "650 cm³", "1250 cm³"}, Serial::Vin, 0, 0, 9000, 90000,
         {"Kufry boczne.", "Wydech Akrapovic.", "Gmole i handbary.",
          "Tablica rejestracyjna województwa mazowieckiego."}},
        {12, 3, {"Samochód osobowy"},
         {{"Toyota", {"Corolla", "Yaris", "RAV4"}},
          {"Skoda", {"Octavia", "Fabia", "Superb"}},
          {"Volkswagen", {"Golf", "Passat", "Tiguan"}},
          {"Opel", {"Astra", "Corsa"}},
          {"Ford", {"Focus", "Fiesta", "Kuga"}},
          {"Kia", {"Ceed", "Sportage"}},
          {"Hyundai", {"i30", "Tucson"}},
          {"Dacia", {"Duster", "Sandero"}}},
         {"1.0", "1.4", "1.6", "2.0"}, Serial::Vin, 0, 0, 15000, 180000,
         {"Hak holowniczy.", "Przyciemniane tylne szyby.", "Alufelgi 17 cali.",
          "Naklejka parkingowa na przedniej szybie.", "Fotelik dziecięcy na tylnej kanapie."}},
    };
    // clang-format on
    return all;
}

// One colour is picked per item, bound as kolor.
const Words colours = {"czarny", "biały",     "czerwony",        "niebieski",       "zielony",    "srebrny",
                       "szary",  "grafitowy", "żółty",           "pomarańczowy",    "granatowy",  "fioletowy",
                       "złoty",  "różowy",    "czarno-czerwony", "biało-niebieski", "czarny mat", "miętowy"};

// These are used when the 60% chance for the group's own phrase fails, or when the group has no
// phrases of its own.
const Words commonDetails = {
    "Brak widocznych uszkodzeń.",
    "Niewielkie rysy na obudowie.",
    "Na spodzie naklejka z numerem ewidencyjnym.",
    "Zakupiony w autoryzowanym salonie.",
    "Grawer z inicjałami właściciela.",
    "Oznakowany przez policję w ramach akcji znakowania.",
    "Ślady użytkowania, poza tym w bardzo dobrym stanie.",
    "Na boku naklejka z logo drużyny.",
    "Dokumenty zakupu w posiadaniu właściciela.",
    "Widoczne otarcia na krawędziach.",
    "Sprzęt ubezpieczony od kradzieży.",
    "Łatwy do rozpoznania po nietypowym kolorze.",
};

// fill joins these as event, " przy ul. ", street, house number 1 to 120, city, a comma, and time
// of day, which gives opis_zdarzenia.
const Words events = {"Kradzież spod sklepu",           "Kradzież z piwnicy bloku", "Kradzież z klatki schodowej",
                      "Zgubienie w autobusie miejskim", "Kradzież z samochodu",     "Włamanie do garażu",
                      "Kradzież na przystanku",         "Pozostawienie w pociągu",  "Kradzież z ogródka działkowego",
                      "Kradzież sprzed szkoły"};
const Words streets = {"Lipowej", "Kwiatowej", "Polnej",   "Słonecznej", "Mickiewicza",  "Kościuszki",
                       "Długiej", "Ogrodowej", "Szkolnej", "Leśnej",     "Piłsudskiego", "Sienkiewicza"};
const Words cities = {"w Warszawie",  "w Krakowie", "w Łodzi",      "we Wrocławiu",  "w Poznaniu",  "w Gdańsku",
                      "w Szczecinie", "w Lublinie", "w Katowicach", "w Białymstoku", "w Rzeszowie", "w Toruniu"};
const Words daytimes = {"w nocy", "rano", "po południu", "wieczorem"};
const Words receipts = {"paragon", "faktura VAT", "umowa kupna-sprzedaży", "karta gwarancyjna", "brak"};
const Words recoveries = {"Odzyskany przez policję.", "Odnaleziony dzięki ogłoszeniu w rejestrze.",
                          "Zwrócony przez znalazcę.", "Wypatrzony na portalu aukcyjnym i odzyskany."};

// Characters, not bytes: descriptions are measured as the user sees them.
std::size_t characters(std::string_view utf8)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Łatwy" is 6 bytes
    // but 5 characters.
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// A description of 50 to 200 characters: phrases of the item's own sort first, then general ones.
void describe(Random& random, const Group& group, std::string& out)
{
    out.clear();
    const std::size_t target = static_cast<std::size_t>(random.between(50, 200));
    std::size_t length = 0;
    int attempts = 0;
    // The 40 attempts bound the loop when the phrases that remain keep overshooting 200
    // characters.
    while (length < target && attempts < 40) {
        ++attempts;
        const std::string_view phrase = random.chance(60) && !group.details.empty() ? random.pick(group.details)
                                                                                    : random.pick(commonDetails);
        // The space before every phrase but the first counts towards the length.
        const std::size_t extra = characters(phrase) + (out.empty() ? 0 : 1);
        // A phrase that would pass 200 characters is skipped, but the draw is still spent.
        if (length + extra > 200)
            continue;
        if (!out.empty())
            out += ' ';
        out += phrase;
        length += extra;
    }
    // Every phrase is far shorter than 50 characters and fits in an empty description, so this is only
    // reached when the target lay close to 200; one more short phrase then keeps the floor.
    while (length < 50) {
        const std::string_view phrase = random.pick(commonDetails);
        out += ' ';
        out += phrase;
        length += characters(phrase) + 1;
    }
}

// Each character costs one draw, so a longer format consumes more of the sequence.
void appendChars(Random& random, std::string& out, std::string_view alphabet, int count)
{
    for (int i = 0; i < count; ++i)
        out += alphabet[static_cast<std::size_t>(random.below(static_cast<int>(alphabet.size())))];
}

// The letter sets leave out I, O and Q; alnum keeps Q.
constexpr std::string_view letters = "ABCDEFGHJKLMNPRSTUVWXYZ";
constexpr std::string_view digits = "0123456789";
constexpr std::string_view alnum = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
constexpr std::string_view vinChars = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";
constexpr std::string_view hex = "0123456789ABCDEF";

void serialNumber(Random& random, Serial kind, std::string& out)
{
    out.clear();
    switch (kind) {
    case Serial::Frame:
        // The frame format is three letters, seven digits and one letter, eleven characters in
        // all.
        appendChars(random, out, letters, 3);
        appendChars(random, out, digits, 7);
        appendChars(random, out, letters, 1);
        break;
    case Serial::Device:
        // The length itself costs one draw before the 10 to 12 characters.
        appendChars(random, out, alnum, random.between(10, 12));
        break;
    case Serial::Vin:
        appendChars(random, out, vinChars, 17);
        break;
    case Serial::Digits:
        // The format is five digits, a slash and eight digits, as in 12345/12345678.
        appendChars(random, out, digits, 5);
        out += '/';
        appendChars(random, out, digits, 8);
        break;
    }
}

// Fifteen digits whose last one is the Luhn check digit, as on a real handset.
void imei(Random& random, std::string& out)
{
    out.clear();
    appendChars(random, out, digits, 14);
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        int d = out[static_cast<std::size_t>(i)] - '0';
        // The Luhn step doubles every second digit, counting from the first at index 0, and
        // subtracts 9 from a doubled value above 9.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // The check digit brings the sum up to a multiple of 10: a sum of 37 gives 3, and a sum of 40
    // gives 0 through the outer % 10.
    out += static_cast<char>('0' + (10 - sum % 10) % 10);
}

void macAddress(Random& random, std::string& out)
{
    // The result is six pairs of hex digits joined by colons, 17 characters.
    out.clear();
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out += ':';
        appendChars(random, out, hex, 2);
    }
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm), so that no date library is needed.
void civil(int days, int& year, int& month, int& day)
{
    days += 719468;
    // Integer division truncates towards zero, so for negative day counts the subtraction makes it
    // round down to the correct era.
    const int era = (days >= 0 ? days : days - 146096) / 146097;
    const int doe = days - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2);
}

void date(int days, std::string& out)
{
    int y = 0, m = 0, d = 0;
    civil(days, y, m, d);
    // 16 bytes hold "YYYY-MM-DD" and the terminator for any four-digit year.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    out = buffer;
}

void dateTime(Random& random, int days, std::string& out)
{
    int y = 0, m = 0, d = 0;
    civil(days, y, m, d);
    char buffer[24];
    // The time of day falls between 06:00:00 and 23:59:59. These are three more draws, taken after
    // the date is computed.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, random.between(6, 23),
                  random.below(60), random.below(60));
    out = buffer;
}

constexpr int firstDay = 17532; // 2018-01-01

class Database
{
public:
    explicit Database(const QString& file)
    {
        const QByteArray name = QFile::encodeName(file);
        if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
    }
    ~Database()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }

    // Finalises any earlier statement first, so only one statement is held at a time. The Database
    // owns the returned statement, and the caller must not finalise it.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_insert, nullptr) != SQLITE_OK)
            fail("prepare");
        return m_insert;
    }

    [[noreturn]] void fail(const char* what) const
    {
        // m_db is null only when SQLite could not allocate the connection, so its message cannot
        // be read then.
        throw std::runtime_error(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

// The parameters ?1 to ?34 are in column order, and fill binds them by these numbers.
constexpr const char* insertSql =
    "INSERT INTO tvr_data (id, osoba_id, rodzaj_id, nazwa, opis, numer_ident, marka, model, rozmiar, kolor, wartosc,"
    " imei_1, imei_2, mac_1, mac_2, mac_3, opis_zdarzenia, data_zag, data_wpisu, data_publikacji, data_zakupu,"
    " dow_zakupu, foto_autor, osw_prawda, police_zgloszenie, police_numer, police_data, odzysk, odzysk_zelt,"
    " odzysk_data, odzysk_opis, is_active, is_deleted, is_archived)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22,"
    " ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34)";

// The texts of one item; kept across items so that their buffers are reused.
struct Item
{
    // The fields are kept across items so that their buffers are reused. Fields an item lacks are
    // cleared, so nothing carries over from the previous item.
    std::string nazwa, opis, numerIdent, model, imei1, imei2, mac1, mac2, mac3, zdarzenie, dataZag, dataWpisu,
        dataPublikacji, dataZakupu, policeNumer, policeData, odzyskData;
};

class Binder
{
public:
    Binder(Database& db, sqlite3_stmt* statement)
        : m_db(db)
        , m_statement(statement)
    {
    }

    void integer(int column, long long value) { check(sqlite3_bind_int64(m_statement, column, value)); }
    void real(int column, double value) { check(sqlite3_bind_double(m_statement, column, value)); }
    void null(int column) { check(sqlite3_bind_null(m_statement, column)); }
    // The text stays alive until the row is stepped, so SQLite need not copy it.
    void text(int column, std::string_view value)
    {
        // SQLITE_STATIC requires every bound string to live until the step. The Item fields and
        // the static word lists do, and both stay unchanged until the row is stepped.
        check(sqlite3_bind_text(m_statement, column, value.data(), static_cast<int>(value.size()), SQLITE_STATIC));
    }
    // Nullable columns hold NULL rather than an empty text, as the program leaves them when unset.
    void optional(int column, std::string_view value)
    {
        // An empty value is bound as NULL. For example, opis_zdarzenia is never empty, but
        // data_publikacji is empty for the 15% of items without it.
        if (value.empty())
            null(column);
        else
            text(column, value);
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            m_db.fail("bind");
    }

    Database& m_db;
    sqlite3_stmt* m_statement;
};

void fill(Database& db, int count, std::uint64_t seed)
{
    Random random(seed);
    const std::vector<Group>& all = groups();
    int totalWeight = 0;
    for (const Group& group : all)
        totalWeight += group.weight;
    // For 100,000 items there are 50,001 owners, so most owners have two items or fewer. count = 0
    // still gives one owner.
    const int owners = count / 2 + 1;

    // Settings of this connection only: the file itself stays as the program would create it.
    db.exec("PRAGMA synchronous = OFF");
    // One transaction covers all the rows, so nothing is committed unless every insert succeeds.
    db.exec("BEGIN");
    sqlite3_stmt* insert = db.prepare(insertSql);
    Binder bind(db, insert);
    Item item;
    std::string opis;

    for (int id = 1; id <= count; ++id) {
        // The roll is walked down the weights. For example, a roll of 30 is not below 26, so it
        // becomes 4, which is below 8, and the electric bicycles are chosen.
        int roll = random.below(totalWeight);
        const Group* group = &all.front();
        for (const Group& candidate : all) {
            if (roll < candidate.weight) {
                group = &candidate;
                break;
            }
            roll -= candidate.weight;
        }
        const Brand& brand = random.pick(group->brands);
        const std::string_view model = random.pick(brand.models);

        item.nazwa.assign(random.pick(group->nouns));
        item.nazwa += ' ';
        item.nazwa += brand.name;
        item.nazwa += ' ';
        item.nazwa += model;
        // The description, serial and IMEI values are drawn before the dates, so their draws come
        // first in each item's part of the sequence.
        describe(random, *group, item.opis);
        serialNumber(random, group->serial, item.numerIdent);

        item.imei1.clear();
        item.imei2.clear();
        // IMEIs are only drawn for phones, with 100%, and tablets, with 40%. A second IMEI follows
        // in half of those cases.
        if (random.chance(group->imeiPercent)) {
            imei(random, item.imei1);
            if (random.chance(50))
                imei(random, item.imei2);
        }
        item.mac1.clear();
        item.mac2.clear();
        item.mac3.clear();
        std::string* macs[] = {&item.mac1, &item.mac2, &item.mac3};
        // Only the first macs slots are filled; the others stay empty.
        for (int i = 0; i < group->macs; ++i)
            macAddress(random, *macs[i]);

        // The loss day is drawn from 7*365 = 2555 days starting at firstDay.
        const int lost = firstDay + random.below(7 * 365);
        item.zdarzenie.assign(random.pick(events));
        item.zdarzenie += " przy ul. ";
        item.zdarzenie += random.pick(streets);
        item.zdarzenie += ' ';
        item.zdarzenie += std::to_string(random.between(1, 120));
        item.zdarzenie += ' ';
        item.zdarzenie += random.pick(cities);
        item.zdarzenie += ", ";
        item.zdarzenie += random.pick(daytimes);
        item.zdarzenie += '.';
        date(lost, item.dataZag);
        // The entry is 0 to 14 days after the loss, and publication is 0 to 3 days after the
        // entry.
        const int entered = lost + random.between(0, 14);
        dateTime(random, entered, item.dataWpisu);
        item.dataPublikacji.clear();
        if (random.chance(85))
            dateTime(random, entered + random.between(0, 3), item.dataPublikacji);
        item.dataZakupu.clear();
        // The purchase date is 30 to 2000 days before the loss.
        if (random.chance(80))
            date(lost - random.between(30, 2000), item.dataZakupu);

        const bool police = random.chance(65);
        item.policeNumer.clear();
        item.policeData.clear();
        if (police) {
            int y = 0, m = 0, d = 0;
            const int reported = lost + random.between(0, 3);
            civil(reported, y, m, d);
            char buffer[24];
            // The police number ends with the two-digit year of the report, so a report in 2021
            // gives "RSD-0042/21" for the drawn number 42.
            std::snprintf(buffer, sizeof buffer, "RSD-%04d/%02d", random.between(1, 9999), y % 100);
            item.policeNumer = buffer;
            date(reported, item.policeData);
        }
        // The recovery date falls 5 to 300 days after the loss, only for the 7% of recovered
        // items.
        const bool recovered = random.chance(7);
        item.odzyskData.clear();
        if (recovered)
            date(lost + random.between(5, 300), item.odzyskData);

        // A value drawn from 700..9000 might become 1234 or 1234.99; the .99 is added on a coin
        // toss.
        const double value = random.between(group->minValue, group->maxValue) + (random.chance(50) ? 0.99 : 0.0);

        // Several bind lines draw from random, so reordering them changes the generated data as
        // well as the columns.
        bind.integer(1, id);
        bind.integer(2, random.between(1, owners));
        bind.integer(3, group->kind);
        bind.text(4, item.nazwa);
        bind.optional(5, item.opis);
        bind.text(6, item.numerIdent);
        bind.text(7, brand.name);
        bind.text(8, model);
        bind.text(9, random.pick(group->sizes));
        bind.text(10, random.pick(colours));
        bind.real(11, value);
        // Unlike the optional columns, the IMEI and MAC columns are bound with text(), so items
        // without them get an empty text rather than NULL.
        bind.text(12, item.imei1);
        bind.text(13, item.imei2);
        bind.text(14, item.mac1);
        bind.text(15, item.mac2);
        bind.text(16, item.mac3);
        bind.optional(17, item.zdarzenie);
        bind.optional(18, item.dataZag);
        bind.optional(19, item.dataWpisu);
        bind.optional(20, item.dataPublikacji);
        bind.optional(21, item.dataZakupu);
        if (random.chance(90))
            bind.text(22, random.pick(receipts));
        else
            bind.null(22);
        bind.integer(23, random.chance(70));
        bind.integer(24, random.chance(98));
        bind.integer(25, police);
        bind.optional(26, item.policeNumer);
        bind.optional(27, item.policeData);
        bind.integer(28, recovered);
        bind.integer(29, recovered && random.chance(35));
        bind.optional(30, item.odzyskData);
        if (recovered)
            bind.text(31, random.pick(recoveries));
        else
            bind.null(31);
        // A recovered item is never active; an unrecovered one is active with 92% chance.
        bind.integer(32, !recovered && random.chance(92));
        bind.integer(33, random.chance(1));
        bind.integer(34, random.chance(3));

        // A failed step throws before COMMIT is reached. Resetting readies the statement for the
        // next id.
        if (sqlite3_step(insert) != SQLITE_DONE)
            db.fail("insert");
        sqlite3_reset(insert);
    }
    db.exec("COMMIT");
}

// DataDir is the program's global; it is pointed at the register's folder only while the file is created.
class DataDirOverride
{
public:
    // The constructor saves the current DataDir and the destructor puts it back, also when
    // CreateDatabase throws.
    explicit DataDirOverride(const QString& folder)
        : m_saved(DataDir)
    {
        DataDir = folder;
    }
    ~DataDirOverride() { DataDir = m_saved; }
    DataDirOverride(const DataDirOverride&) = delete;
    DataDirOverride& operator=(const DataDirOverride&) = delete;

private:
    QString m_saved;
};

} // namespace

namespace benchdata {

void generateRegister(const QString& databaseFile, int count, std::uint64_t seed)
{
    // A count of 0 is allowed and gives the empty schema.
    if (count < 0)
        throw std::runtime_error("the item count must not be negative");
    const QFileInfo target(databaseFile);
    // The target must not exist yet: an existing file is refused, not filled again.
    if (target.exists())
        throw std::runtime_error("\"" + databaseFile.toStdString() + "\" is already there");
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the folder \"" + folder.toStdString() + "\"");

    {
        // The block ends the connection object's life and restores DataDir before the file is
        // opened again for filling.
        const DataDirOverride logHere(folder);
        Connection connection(u"zelt_genregister"_s);
        connection.setProtocol(u"sqlite"_s);
        QString failure;
        if (!CreateDatabase(connection, target.absoluteFilePath(), &failure))
            throw std::runtime_error(failure.toStdString());
    }

    // The raw connection opens the file just created read-write, and fill writes every row through
    // it.
    Database db(target.absoluteFilePath());
    fill(db, count, seed);
}

} // namespace benchdata
