// The soak's folder: one copy of the built sample database, in the write-ahead-log mode, set up
// as a mobile user's local database (transaction logging on, the data source docked), the
// database as it was before the soak for the log replay, a client root per worker with its own
// configuration naming the shared database, the workers' journals and the lock folder.
#pragma once
#include <string>

namespace soak {

struct SoakFolder {
    std::string folder;

    std::string Database() const { return folder + "/orvane.db"; }
    std::string Before() const { return folder + "/before.db"; }
    std::string Replayed() const { return folder + "/replayed.db"; }
    std::string Locks() const { return folder + "/locks"; }
    std::string Root(int worker) const { return folder + "/w" + std::to_string(worker); }
    std::string Journal(int worker) const { return folder + "/w" + std::to_string(worker) + ".journal"; }
};

// Makes the folder afresh from the built sample (its orvane.db, ORVANE.CFG and
// OBJECTS/orvane.rep) for workers workers; the sample user's password is hashed again at the
// least cost. False with error.
bool PrepareFolder(const SoakFolder& soak, const std::string& sampleDir, const std::string& passwordFile, int workers,
                   std::string& error);

// Turns transaction logging on in a copy of the sample database and snapshots it as before.
bool EnableLogging(const std::string& database, std::string& error);
// A copy of database, consistent however it is being written, as a new file.
bool SnapshotDatabase(const std::string& database, const std::string& copy, std::string& error);

}  // namespace soak
