// COM on Windows: a thread's membership of an apartment, and an interface pointer that is
// released with its owner.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <utility>

namespace recomp::sys {

// The calling thread in a single-threaded apartment for the owner's lifetime, as the shell's
// objects and dialogs need.
class ComApartment {
 public:
  ComApartment()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();  // each successful join is left once
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // S_OK or S_FALSE (the thread had joined before) when COM may be used here.
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// One reference to a COM interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.p_, nullptr));
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Where a function that hands out a reference puts it; the old one is released first.
  void** out() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  T** put() {
    reset();
    return &p_;
  }

  // The same object's interface U, or the failure's code.
  template <class U>
  HRESULT as(ComPtr<U>& other) const {
    return p_->QueryInterface(__uuidof(U), other.out());
  }

 private:
  void reset(T* p = nullptr) {
    if (p_) p_->Release();
    p_ = p;
  }
  T* p_ = nullptr;
};

// A new in-process object of the class `id`, as its interface T.
template <class T>
HRESULT createInstance(REFCLSID id, ComPtr<T>& object) {
  return CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), object.out());
}

}  // namespace recomp::sys
