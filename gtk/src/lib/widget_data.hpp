#pragma once
// Per-instance data of our widget classes: a C++ record the instance struct
// points to (`d`), made in the class's init and destroyed in its finalize.
// GObject hands out zeroed raw memory and runs no constructors, so C++
// members (containers, optionals, owning pointers) cannot sit in the
// instance struct itself.
#include <utility>

namespace tav {

template <typename Data>
void create_widget_data(Data*& data) {
  data = new Data();
}

template <typename Data>
void destroy_widget_data(Data*& data) {
  delete std::exchange(data, nullptr);
}

}  // namespace tav
