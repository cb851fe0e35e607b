// What a sent mail or page leaves behind: an activity about the active applet's record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class COVBusComp;

using CStringArray = std::vector<std::string>;

// Appends the recipients and note texts to the activity's names and values and, unless the
// preference "ActivityType" is 2, creates the activity ("AutoActivity" Y for 1, N otherwise).
// Without an active applet with a business component nothing happens.
void OnMessageSent(const std::string& noteText, const std::string& recipientsText, CStringArray& names,
                   CStringArray& values);

// One activity record per row of values in the component of that business object; with truncate
// a value longer than its field is cut, and with the preference "AttachActivity" a cut recipients
// or note text is also kept whole as an "Action Attachment" of the activity. A failing step shows
// the error of the object that failed and ends the creation; its status.
uint16_t CreateMessageActivities(const std::string& busObjName, const std::string& busCompName, const CStringArray& names,
                                 const std::vector<CStringArray>& rows, int execute, int truncate);

// A new attachment record of the activity holding the text as its file of that name (the text
// id); the first failing status.
uint16_t AttachTextToActivity(COVBusComp* attachments, const std::string& activityId, const std::string& text,
                              uint16_t fileNameId);
