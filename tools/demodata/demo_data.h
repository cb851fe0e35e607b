// Invented demo accounts and contacts for a person trying the sample: plausible names, places and
// phones, the same every time (a fixed seed), written as SQL statements that add them beside the
// sample's own rows.
#pragma once
#include <string>
#include <vector>

namespace demodata {

struct Contact {
    std::string id, firstName, lastName, email, phone, title, accountId;
};

struct Account {
    std::string id, name, location, phone, type;
    std::vector<Contact> contacts;
};

// The accounts (names unique, none of the sample's own), each with contactsEach contacts.
std::vector<Account> MakeAccounts(int count, int contactsEach);

// One transaction of INSERT statements for the accounts, their contacts and the accounts' main
// contacts (each account's first); every text through the engine's one quoting function.
std::string InsertStatements(const std::vector<Account>& accounts);

}  // namespace demodata
