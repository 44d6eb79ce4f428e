#pragma once
// The window handle, for headers that declare window operations without
// needing the record.
#include <memory>

namespace tav {

struct MainWindow;
using MainWindowPtr = std::shared_ptr<MainWindow>;
using MainWindowWeak = std::weak_ptr<MainWindow>;

}  // namespace tav
