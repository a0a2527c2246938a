#pragma once
// Rows of the home tree that the client's tests need: users, credentials, system settings.
#include <string>

#include "api/support/ApiTestHome.hpp"

namespace apitest {

// A users row with that status and groupware id; returns its id.
int addUsersRow(int status, int groupwareId);
int usersStatus(int usersId);
// The user's credentials row (cybozu_user) with the password stored the way the program reads it.
void addCredentials(int usersId, const std::string& loginName, const std::string& password, int authority);
// A row of the system table.
void putSystemValue(const ApiTestHome& home, const std::string& code, const std::string& value);

}  // namespace apitest
