/*
 * Builds a repeatable list of invented accounts with contacts and turns it into one SQL script.
 * MakeAccounts shuffles the pairings of stem and trade, then walks them in that order and draws
 * the remaining fields from the same generator; InsertStatements only formats the list it is
 * given. As the draws form a single sequence, their order is part of the result: adding, removing
 * or moving one changes the data drawn after it.
 */
#include "tools/demodata/demo_data.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <utility>

#include "datamgr/sql/sql_style.h"

namespace demodata {
namespace {

// Raw engine output only: the standard fixes it, unlike its distributions.
class Dice {
public:
    explicit Dice(uint32_t seed) : m_engine(seed) {}
    // The remainder lies in 0 to n - 1; an n of 0 gives 0 instead of a division by zero.
    size_t Below(size_t n) { return n ? size_t(m_engine() % n) : 0; }
    template <class T>
    const T& Pick(const std::vector<T>& from) {
        // The list must not be empty: Below(0) is 0, and element 0 would not exist. The reference
        // returned points into the caller's list.
        return from[Below(from.size())];
    }

private:
    std::mt19937 m_engine;
};

constexpr uint32_t kSeed = 20240611;

// 24 stems with 16 trades make 384 names, the most that main accepts for --accounts. A shorter
// list here lowers what MakeAccounts can deliver.
const std::vector<std::string> kStems = {
    "Ardley",   "Bramwick", "Caddon",  "Dellmere", "Elvaston", "Farrowby", "Glenmarr", "Hestley",
    "Inglewood", "Jessop",  "Kinloss", "Larkhill", "Marlowe",  "Northcott", "Oakhurst", "Pelling",
    "Quenby",   "Rowntree", "Saltmarsh", "Tarrant", "Upwell",  "Verity",   "Whinfell", "Yardley"};
const std::vector<std::string> kTrades = {
    "Textiles", "Foods",     "Logistics", "Ceramics", "Engineering", "Print Works", "Timber",    "Optics",
    "Bakery",   "Marine",    "Robotics",  "Dairy",    "Instruments", "Paper Mill",  "Glassworks", "Builders"};

struct Place {
    const char* city;
    const char* dialling;  // country and area
};
const std::vector<Place> kPlaces = {
    {"Lisbon", "+351 21"}, {"Porto", "+351 22"},    {"Leeds", "+44 113"},  {"Bristol", "+44 117"},
    {"Utrecht", "+31 30"}, {"Rotterdam", "+31 10"}, {"Lyon", "+33 4"},     {"Ghent", "+32 9"},
    {"Aarhus", "+45 86"},  {"Graz", "+43 316"},     {"Bilbao", "+34 94"},  {"Turin", "+39 011"}};

const std::vector<std::string> kFirstNames = {
    "Alice", "Bruno", "Carla", "Daniel", "Elena", "Felix", "Greta", "Hugo",  "Ines",   "Jonas",
    "Karin", "Luis",  "Marta", "Nils",   "Olga",  "Pedro", "Rosa",  "Simon", "Tessa",  "Victor"};
const std::vector<std::string> kLastNames = {
    "Almeida", "Brandt",  "Castell", "Dekker", "Evans",  "Fontaine", "Gallo",   "Hartley", "Iversen",
    "Jansen",  "Keller",  "Lindqvist", "Moreau", "Novak", "O'Dowd",  "Pereira", "Quinlan", "Rossi",
    "Sandoval", "Thorsen", "Varga",   "Wojcik",  "Zeller"};
const std::vector<std::string> kTitles = {"Mr.", "Ms.", "Dr."};
// Repeats are weights: a draw gives Customer three times in five and Partner twice.
const std::vector<std::string> kTypes = {"Customer", "Customer", "Customer", "Partner", "Partner"};

// The sample's own names stay its own.
const std::set<std::string> kTaken = {"Harbour Supplies", "Kettleby Mills", "Blue Fern Studio"};

// The width is a minimum: 7 at width 3 gives "007", while 1000 at width 3 keeps its four digits.
std::string Digits(size_t n, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*zu", width, n);
    return text;
}

// Takes a copy because the quoting function rewrites its argument in place; the caller's field
// stays unquoted.
std::string SqlText(std::string text) {
    OVSqlQuoteLiteral(text);
    return text;
}

// Letters only, in lower case: the mail address's part of a name.
std::string MailWord(const std::string& text) {
    std::string word;
    // The unsigned type matters: isalpha is undefined for a negative char. "O'Dowd" comes out as
    // "odowd".
    for (unsigned char c : text)
        if (std::isalpha(c)) word += char(std::tolower(c));
    return word;
}

}  // namespace

std::vector<Account> MakeAccounts(int count, int contactsEach) {
    Dice dice(kSeed);
    std::vector<std::pair<std::string, std::string>> names;
    for (const std::string& stem : kStems)
        for (const std::string& trade : kTrades) names.emplace_back(stem, trade);
    // A shuffle of our own: std::shuffle's steps are the library's choice.
    for (size_t i = names.size(); i > 1; --i) std::swap(names[i - 1], names[dice.Below(i)]);
    std::vector<Account> accounts;
    // Runs on across accounts, so contact ids stay unique: with three contacts each, the second
    // account's first contact is 0-DC0004.
    size_t contactNumber = 0;
    for (const auto& [stem, trade] : names) {
        // Counts the accounts made, not the names visited, so a skipped name costs nothing. A
        // count beyond the names available gives a shorter list, and zero or less an empty one.
        if (int(accounts.size()) >= count) break;
        const std::string name = stem + " " + trade;
        if (kTaken.count(name)) continue;
        Account a;
        a.id = "0-DA" + Digits(accounts.size() + 1, 3);
        a.name = name;
        const Place& place = dice.Pick(kPlaces);
        a.location = place.city;
        // 1000 plus 0 to 8999 always has four digits. The contacts below reuse the same place, so
        // their numbers share the account's dialling code.
        a.phone = std::string(place.dialling) + " 000 " + Digits(1000 + dice.Below(9000), 4);
        a.type = dice.Pick(kTypes);
        for (int c = 0; c < contactsEach; ++c) {
            Contact k;
            k.id = "0-DC" + Digits(++contactNumber, 4);
            k.firstName = dice.Pick(kFirstNames);
            k.lastName = dice.Pick(kLastNames);
            // The .example domain is reserved, so no address reaches a real mailbox. Accounts with
            // the same stem share a domain.
            k.email = MailWord(k.firstName) + "." + MailWord(k.lastName) + "@" + MailWord(stem) + ".example";
            k.phone = std::string(place.dialling) + " 000 " + Digits(1000 + dice.Below(9000), 4);
            k.title = dice.Pick(kTitles);
            k.accountId = a.id;
            a.contacts.push_back(std::move(k));
        }
        accounts.push_back(std::move(a));
    }
    return accounts;
}

std::string InsertStatements(const std::vector<Account>& accounts) {
    std::string sql = "BEGIN;\n";
    for (const Account& a : accounts) {
        // The unquoted word NULL stands for an account without contacts. Otherwise the row names a
        // contact whose own INSERT follows it.
        const std::string main = a.contacts.empty() ? "NULL" : SqlText(a.contacts.front().id);
        sql += "INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION, MAIN_PHONE, ACCOUNT_TYPE, MAIN_CONTACT_ID) VALUES (" +
               SqlText(a.id) + ", " + SqlText(a.name) + ", " + SqlText(a.location) + ", " + SqlText(a.phone) + ", " +
               SqlText(a.type) + ", " + main + ");\n";
        for (const Contact& k : a.contacts)
            sql += "INSERT INTO OV_CONTACT (ROW_ID, FIRST_NAME, LAST_NAME, EMAIL, WORK_PHONE, TITLE, ACCOUNT_ID, "
                   "MAIN_ACCOUNT_ID) VALUES (" +
                   SqlText(k.id) + ", " + SqlText(k.firstName) + ", " + SqlText(k.lastName) + ", " + SqlText(k.email) +
                   ", " + SqlText(k.phone) + ", " + SqlText(k.title) + ", " + SqlText(k.accountId) + ", " +
                   SqlText(k.accountId) + ");\n";
    }
    return sql + "COMMIT;\n";
}

}  // namespace demodata
