#pragma once

#include <QChar>

namespace tarsiko {

// The decimal separator of the user's locale, read once from the environment.
QChar userDecimalSeparator();

} // namespace tarsiko
