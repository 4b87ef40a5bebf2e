#pragma once
// The process's explicit application user model ID: the identity under which
// Windows groups its windows on the taskbar.
#include <optional>
#include <string>

#include "platform/app_identity.h"

namespace win32 {

inline constexpr const auto &kAppUserModelId = platform::kAppUserModelId;

// SetCurrentProcessExplicitAppUserModelID, looked up at run time; false (and
// nothing else happens) when shell32 lacks it or it fails.
bool set_app_user_model_id(const std::string& id = kAppUserModelId);
// GetCurrentProcessExplicitAppUserModelID; nullopt when none is set or the
// function is missing.
std::optional<std::string> app_user_model_id();

} // namespace win32
