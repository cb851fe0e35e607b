// The names the state models are found by, shared by COVBCBase and the state-model components.
#pragma once
#include <string>

class COVModel;

inline constexpr const char* kStateEngineBO = "State Model - Engine";
inline constexpr const char* kStateModelBC = "State Model";
inline constexpr const char* kStateTransitionBC = "State Model - Transition";
inline constexpr const char* kStateModelSearch = "State Model";
inline constexpr const char* kStateTransitionSearch = "State Transition";
inline constexpr const char* kStatePickSearch = "State Pick List";
inline constexpr const char* kStateNamePickSearch = "State Name Pick List";
inline constexpr const char* kJunkRowId = "Junk Row Id";
inline constexpr const char* kLovTable = "O_LST_OF_VAL";

// Whether the pick list is a list of values (its definition names a type and its component reads
// O_LST_OF_VAL); type is then the list's type.
int OVStateLovTypeOf(COVModel* model, const std::string& pickListName, std::string& type);
