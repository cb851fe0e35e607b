// What a sent mail or page leaves behind: an activity about the active applet's record.
#pragma once
#include <string>
#include <vector>

using CStringArray = std::vector<std::string>;

// Appends the recipients and note texts to the activity's names and values and, unless the
// preference "ActivityType" is 2, creates the activity ("AutoActivity" Y for 1, N otherwise).
// Without an active applet with a business component nothing happens.
void OnMessageSent(const std::string& noteText, const std::string& recipientsText, CStringArray& names,
                   CStringArray& values);
