// The object manager's benchmark pairs on the run's database (engine_fixture.h), through a
// session of the application model:
//   Load: a new application model loaded on a generated repository of 20 000 objects (4 000
//         tables, components, applets, views and business objects) and the definitions of one
//         view read (its applet, the applet's component and the fields it shows), against the
//         whole repository file read once; checked by what the view's definitions hold (the
//         baseline's from the generator) and the bytes the baseline read;
//   Walk: the business component "Bench Item" of its business object executed and every record
//         walked from the first, every field's value read through the component; against the
//         statement the component runs, prepared once on a plain SQLite connection opened as the
//         layer opens one, stepped through with every column read as text; both checked by a
//         checksum of the fields' values of every row (the engine's and the
//         baseline's each from a pass outside the timed runs, every run checked by its rows and
//         the bytes it read).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/harness.h"

class COVBusComp;
class COVBusObj;
class COVModel;
class COVProductConfig;

namespace bench {

class Digest;

// A session of the application model on the database: the object manager started, the model
// loaded with the bench repository and logged on to the data source.
class ModelSession {
public:
    ModelSession();
    ~ModelSession();
    ModelSession(const ModelSession&) = delete;
    ModelSession& operator=(const ModelSession&) = delete;
    const std::string& Error() const { return m_error; }
    COVModel& Model() { return *m_model; }

private:
    bool m_started = false;
    std::string m_error;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
};

ModelSession& TheModelSession();

// The engine's side of the walk.
class WalkEngine : public Side {
public:
    WalkEngine();
    ~WalkEngine() override;
    std::string Setup() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

protected:
    // The fields read of every record, in the order the digest takes them.
    virtual std::vector<std::string> Fields();

private:
    std::string Walk(Digest* digest, long long& rows, long long& bytes);

    COVBusObj* m_bo = nullptr;
    COVBusComp* m_bc = nullptr;
    std::vector<std::string> m_fields;
    std::vector<std::pair<long long, long long>> m_runs;  // the records and bytes of each walk of a run
};

// The units of the generated repository (five objects each); set before its first use (the
// tests run on a small one).
inline constexpr int kDefaultUnits = 4000;
void SetGeneratedUnits(int units);

// The engine's side of the load: a new model loaded on the generated repository (its
// configuration in a client root, the file in OBJECTS) and the definitions of one view read: its
// applets, their components and the fields the applets show.
class LoadEngine : public Side {
public:
    LoadEngine();
    ~LoadEngine() override;
    std::string Setup() override;
    // The object manager started, the configuration read, a new model made; not timed.
    std::string Prepare() override;
    std::string Run(int iterations, Stopwatch& watch) override;
    std::string Check(std::string& digest) override;

protected:
    virtual std::string Load(COVModel& model, COVProductConfig& config);
    virtual std::string ReadView(COVModel& model, std::string& description);

private:
    void Finish();
    bool m_started = false;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
    std::string m_description;
};

// The pairs with their goals.
Pair LoadPair(std::unique_ptr<Side> engine = nullptr);
Pair WalkPair(std::unique_ptr<Side> engine = nullptr);
std::vector<Pair> ObjMgrPairs();

}  // namespace bench
