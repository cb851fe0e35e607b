/*
 * Reads the enterprise's upgrade rows through business components and turns them into a verdict on
 * the installed versions. CheckStartupVersions calls CheckVersionStat and maps its status onto the
 * session's read-only flag. GetUpgKitInfo runs the same check when it is given no catalogue, fills
 * the catalogue through LoadCatalogue and then lets the kit set search for a path. Statuses travel
 * as return values, 0 meaning success, while the text for the user goes onto the model's error
 * stack, so the order of calls that touch that stack matters.
 */
#include "objmgr/upgrade/version_check.h"

#include <string>

#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "objmgr/upgrade/upg_component.h"
#include "objmgr/upgrade/upg_kit.h"
#include "platform/core/text.h"

namespace {

// A business object and one of its components, released in that order.
class BusCompHold {
public:
    BusCompHold() = default;
    BusCompHold(const BusCompHold&) = delete;
    BusCompHold& operator=(const BusCompHold&) = delete;
    ~BusCompHold() {
        // Either pointer is still null when Open stopped early, so both are tested. The component
        // goes first because it was obtained from the object.
        if (m_bc) m_bc->Release();
        if (m_bo) m_bo->Release();
    }
    // The failing status reported on the model with parameter, the failing object as source.
    uint16_t Open(COVModel* model, const char* object, const char* component, const std::string& parameter) {
        if (uint16_t status = model->GetBusObj(object, m_bo)) return status;
        if (uint16_t status = m_bo->GetBusComp(component, m_bc)) {
            model->SetErrorMsg(status, parameter.c_str(), m_bo);
            return status;
        }
        return 0;
    }
    COVBusComp* operator->() const { return m_bc; }
    COVBusComp* get() const { return m_bc; }

private:
    COVBusObj* m_bo = nullptr;
    COVBusComp* m_bc = nullptr;
};

// Hands the status back so that a caller can report and return in one statement.
uint16_t Report(COVModel* model, uint16_t status, const std::string& parameter, COVObjectBase* source) {
    model->SetErrorMsg(status, parameter.c_str(), source);
    return status;
}

// Executes the query and goes to its first row; found tells whether there is one.
uint16_t ExecuteHome(COVBusComp* bc, int& found) {
    found = 0;
    if (uint16_t status = bc->Execute(0, 0, 1)) return status;
    if (uint16_t status = bc->Home()) return status;
    // A zero from CheckActiveRow counts as a row being there. The messages are cleared afterwards
    // because an empty result is an ordinary answer here, not an error.
    found = bc->CheckActiveRow() == 0 ? 1 : 0;
    bc->ClearErrorMsg();
    return 0;
}

// Reads the fields of the current row in order; the first failing status.
uint16_t ReadFields(COVBusComp* bc, const char* const* fields, std::string* values, size_t count) {
    // Values before the failing field are already filled, so the array is complete only when 0 is
    // returned.
    for (size_t i = 0; i < count; ++i)
        if (uint16_t status = bc->FieldValue(fields[i], values[i])) return status;
    return 0;
}

// Moves to the next row; 0 with more cleared at the end of the rows.
uint16_t Next(COVBusComp* bc, int& more) {
    more = 0;
    const uint16_t status = bc->NextRecord();
    if (status == OVMSG_NO_NEXT_ROW) {
        bc->ClearErrorMsg();
        return 0;
    }
    // Any other failure leaves more at 0 and is returned for the caller to report.
    more = status == 0 ? 1 : 0;
    return status;
}

// The available kits into the catalogue and every known component into its all-component list.
uint16_t LoadCatalogue(COVModel* model, COVUpgKit* kits) {
    const std::string none;
    {
        // The inner block releases the kit component and its object before the next pair is
        // opened.
        BusCompHold kit;
        if (uint16_t status = kit.Open(model, "Upgrade", "Upgrade Kit", none)) return status;
        std::string available;
        if (uint16_t status = model->GetLovNameVal("Available", "UPG_KIT_STATUS", available))
            return Report(model, status, none, model);
        if (uint16_t status = kit->SetSearchSpec("Status", available, 1, 0)) return Report(model, status, none, kit.get());
        int more = 0;
        if (uint16_t status = ExecuteHome(kit.get(), more)) return Report(model, status, none, kit.get());
        static const char* const fields[] = {"Id", "Compiled Information", "UpgFileRev", "UpgFileSize"};
        while (more) {
            std::string v[4];
            if (uint16_t status = ReadFields(kit.get(), fields, v, 4)) return Report(model, status, none, kit.get());
            // The result is not tested: a row whose compiled text cannot be entered completely
            // does not stop the load, and the next row is read. The row id is read first but
            // passed last.
            kits->UnCompile(v[1], v[2], v[3], v[0]);
            if (uint16_t status = Next(kit.get(), more)) return Report(model, status, none, kit.get());
        }
    }
    // No search is set on this component, because the list is meant for all known components and
    // not just those checked at start-up.
    BusCompHold comp;
    if (uint16_t status = comp.Open(model, "Upgrade", "Upgrade Component", none)) return status;
    int more = 0;
    // Whatever status the query fails with, 27601 is reported here, whereas the kit query above
    // reports its own status.
    if (ExecuteHome(comp.get(), more)) return Report(model, OVMSG_UPG_QUERY_FAILED, none, comp.get());
    static const char* const fields[] = {"Name", "Locate Method", "Locate Information", "Version Method",
                                         "Version Information"};
    while (more) {
        std::string v[5];
        if (uint16_t status = ReadFields(comp.get(), fields, v, 5)) return Report(model, status, none, comp.get());
        // A second row with the same name changes nothing; the first one read stays.
        kits->AddComponentToAllList(v[0], v[1], v[2], v[3], v[4]);
        if (uint16_t status = Next(comp.get(), more)) return Report(model, status, none, comp.get());
    }
    return 0;
}

}  // namespace

uint16_t CheckVersionStat(COVModel* model, std::string name, std::string& message, COVUpgComponent* components) {
    COVUpgComponent local;
    if (!components) components = &local;
    // Making business components clears the model's messages: a check that passes gives them back.
    COVObjectBase kept;
    kept.CopyErrorMsg(model);
    auto passed = [&] {
        model->CopyErrorMsg(&kept);
        return uint16_t{0};
    };
    std::string dbVersion, dockCustom, vodCustom;
    if (uint16_t status = model->InitSchemaVersion(dbVersion, dockCustom, vodCustom))
        return Report(model, status, message, model);

    BusCompHold startup;
    if (uint16_t status = startup.Open(model, "Upgrade (Startup)", "Upgrade Component (Startup)", message))
        return status;
    const std::string& configId = model->GetConfigurationId();
    if (configId.empty() && name.empty()) return passed();
    // The configuration id wins over the name: when both are set, the search is on Id alone and
    // the name plays no part.
    const bool byId = !configId.empty();
    if (uint16_t status = startup->SetSearchSpec(byId ? "Id" : "Name", byId ? configId : name, 1, 0))
        return Report(model, status, message, startup.get());
    int found = 0;
    if (ExecuteHome(startup.get(), found)) return Report(model, OVMSG_UPG_QUERY_FAILED, message, startup.get());
    std::string compiled;
    if (found) {
        if (uint16_t status = startup->FieldValue("Compiled Information", compiled))
            return Report(model, status, message, startup.get());
    }
    // A missing row and a row without compiled text end alike: there is nothing to compare, so the
    // check passes.
    if (compiled.empty()) return passed();

    components->UnCompileComponent(compiled, nullptr);
    const COVProductConfig* config = model->GetProductConfig();
    int upgradeRequired = 0;
    components->CheckVersions(upgradeRequired, model->GetLanguage().c_str(), dbVersion.c_str(),
                              config ? config->m_cfgFileName.c_str() : "", 0);
    if (!upgradeRequired) return passed();
    // Replaces the caller's text, which up to this point served as the parameter of the failure
    // reports above.
    message = components->GetUpgradeMessage(model->GetLocalString(OVSTR_UPG_LINE).c_str(),
                                            model->GetLocalString(OVSTR_UPG_OPEN_BOUND).c_str());
    return Report(model, OVMSG_UPG_AVAILABLE, message, nullptr);
}

uint16_t GetUpgKitInfo(COVModel* model, std::string name, COVUpgKit* kits, COVUpgComponent* components) {
    COVUpgKit localKits;
    COVUpgComponent localComponents;
    // Without a catalogue both sets are local ones, so a component set passed on its own is
    // neither used nor filled.
    if (!kits) {
        kits = &localKits;
        components = &localComponents;
        std::string message;
        // A check that failed ends like one that passed: its messages are cleared and the caller
        // gets 0.
        if (CheckVersionStat(model, name, message, components) != OVMSG_UPG_AVAILABLE) {
            model->ClearErrorMsg();
            return 0;
        }
    }
    if (uint16_t status = LoadCatalogue(model, kits)) return status;
    if (!components) return 0;

    // The message of the components out of range, taken before the search checks every one.
    const std::string message = components->GetUpgradeMessage(model->GetLocalString(OVSTR_UPG_LINE).c_str(),
                                                               model->GetLocalString(OVSTR_UPG_OPEN_BOUND).c_str());
    const std::string none;
    // A selection also succeeds when nothing needs an upgrade, but then there is no path to start.
    // That case ends in the second status, not the first.
    if (!kits->SelectUpgKits(components)) return Report(model, OVMSG_UPG_NO_KITS, none, nullptr);
    if (!kits->FetchKitStart()) return Report(model, OVMSG_UPG_NO_KIT_PATH, none, nullptr);
    // Nothing is fetched or started: the chosen kits go to the user with the upgrade message.
    Report(model, OVMSG_UPG_AVAILABLE, message, nullptr);
    std::string kitName, revision, size, rowId;
    // The upgrade message is already on the stack, so the kits follow it in the order they must be
    // applied. The loop also ends at a kit that is no longer in the catalogue.
    while (kits->FetchKitNext(kitName, revision, size, rowId))
        model->AddErrorMsg(OVMSG_UPG_KIT_CHOSEN, kitName.c_str(), nullptr, 1);
    return OVMSG_UPG_AVAILABLE;
}

uint16_t CheckStartupVersions(COVModel* model) {
    const COVProductConfig* config = model->GetProductConfig();
    const std::string name = config ? config->m_componentName : std::string();
    // Without a product configuration the name is empty, which is not "none", so the check still
    // runs and can find its row by the configuration id.
    if (ov::EqualsNoCase(name, "none")) return 0;
    std::string message;
    const uint16_t status = CheckVersionStat(model, name, message, nullptr);
    // Any status other than these two, such as a failed query, leaves the session's read-only flag
    // as it was.
    if (status == OVMSG_UPG_AVAILABLE) {
        model->SetReadOnlySession(1);
    } else if (status == 0) {
        model->SetReadOnlySession(0);
    }
    return status;
}
