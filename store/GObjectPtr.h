// Ownership of a GObject (every GMime object is one): the reference is
// dropped when the pointer goes.
#pragma once

#include <glib-object.h>

#include <memory>

namespace orv {

template <class T>
struct GObjectUnref {
  void operator()(T* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

}  // namespace orv
