/*
 * Implements the in-memory ServiceControl as two maps guarded by one mutex: named services and
 * numbered handles. A handle is a counter value cast to a pointer, mapped to a service name, or to
 * an empty name for a manager. Open and Create need a live manager handle, and every service
 * operation resolves its handle through Lookup, so a handle whose service was erased fails each
 * later call. Start and Stop log before checking the service's state, so a refused one still
 * appears in Calls(); Create logs only when it succeeds. Delete and Stop together model deletion
 * that waits until the service stops.
 */
#include "engine/MemoryServiceControl.h"

namespace {
// Casts each wide character to char. Stop and Delete widen the result back to erase the map entry,
// so for a name such as "QuorvaneSvr" both forms find the same key.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
}  // namespace

void MemoryServiceControl::Add(const std::wstring& name, const MemoryService& service) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces any service of that name, including one marked for deletion, and logs nothing, so
  // test setup stays out of Calls().
  services_[name] = service;
}

bool MemoryServiceControl::Exists(const std::wstring& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return services_.count(name) != 0;
}

MemoryService MemoryServiceControl::Get(const std::wstring& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = services_.find(name);
  // An unknown name yields a default MemoryService (automatic, running), so Exists is what tells a
  // missing service from one in that state.
  return it == services_.end() ? MemoryService{} : it->second;
}

std::vector<std::string> MemoryServiceControl::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

int MemoryServiceControl::OpenHandleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(handles_.size());
}

ServiceHandle MemoryServiceControl::NewHandle(const std::wstring& name) {
  // Callers already hold mutex_. Ids start at 1 and are never reused, so no handle is null and a
  // closed handle never aliases a new one.
  uintptr_t id = nextHandle_++;
  handles_[id] = name;
  return reinterpret_cast<ServiceHandle>(id);
}

MemoryService* MemoryServiceControl::Lookup(ServiceHandle handle, std::string& nameOut) {
  auto h = handles_.find(reinterpret_cast<uintptr_t>(handle));
  // A manager handle maps to the empty name, so passing it where a service handle is expected
  // fails like an unknown handle.
  if (h == handles_.end() || h->second.empty()) return nullptr;
  auto s = services_.find(h->second);
  // Handles of a service erased by Delete, or by Stop after Delete, stay in handles_ and still
  // count in OpenHandleCount, but resolve to nothing here.
  if (s == services_.end()) return nullptr;
  nameOut = Narrow(h->second);
  return &s->second;
}

ServiceHandle MemoryServiceControl::OpenManager() {
  std::lock_guard<std::mutex> lock(mutex_);
  // With managerAvailable false, every operation that begins by opening the manager fails there.
  return managerAvailable ? NewHandle(L"") : nullptr;
}

ServiceHandle MemoryServiceControl::Open(ServiceHandle manager, const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An erased service cannot be opened, while one only marked for deletion still can.
  if (!handles_.count(reinterpret_cast<uintptr_t>(manager)) || !services_.count(name)) return nullptr;
  return NewHandle(name);
}

ServiceHandle MemoryServiceControl::Create(ServiceHandle manager, const ServiceRegistration& reg) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A name only marked for deletion is still in the map and is refused here until Stop erases it.
  if (!handles_.count(reinterpret_cast<uintptr_t>(manager)) || services_.count(reg.name)) return nullptr;
  MemoryService service;
  service.startType = reg.startType;
  // The new service starts stopped and takes its start type from the registration, not from the
  // MemoryService default.
  service.state = svc::kStopped;
  service.registration = reg;
  services_[reg.name] = service;
  calls_.push_back("Create " + Narrow(reg.name));
  return NewHandle(reg.name);
}

bool MemoryServiceControl::QueryStartType(ServiceHandle service, uint32_t& startType) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  MemoryService* s = Lookup(service, name);
  // Zeroed before the checks so a failed query reports 0, matching the zero-filled buffer of the
  // Win32 implementation.
  startType = 0;
  if (!s || s->configQueryFails) return false;
  startType = s->startType;
  return true;
}

bool MemoryServiceControl::QueryState(ServiceHandle service, uint32_t& currentState) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  MemoryService* s = Lookup(service, name);
  // currentState is left untouched on failure, so callers initialise it.
  if (!s || s->statusQueryFails) return false;
  currentState = s->state;
  return true;
}

bool MemoryServiceControl::SetAutoStart(ServiceHandle service) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  MemoryService* s = Lookup(service, name);
  if (!s) return false;
  calls_.push_back("SetAutoStart " + name);
  s->startType = svc::kAutoStart;
  return true;
}

bool MemoryServiceControl::Start(ServiceHandle service) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  MemoryService* s = Lookup(service, name);
  if (!s) return false;
  calls_.push_back("Start " + name);
  // The real manager refuses disabled services and services that are not stopped.
  if (s->startFails || s->startType == svc::kDisabled || s->state != svc::kStopped) return false;
  // stateAfterStart lets a test leave a started service pending or paused.
  s->state = s->stateAfterStart;
  return true;
}

bool MemoryServiceControl::Stop(ServiceHandle service) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  MemoryService* s = Lookup(service, name);
  if (!s) return false;
  calls_.push_back("Stop " + name);
  // Stopping an already stopped service returns false and changes nothing.
  if (s->state == svc::kStopped) return false;
  s->state = svc::kStopped;
  // Second half of delayed deletion: a service that Delete only marked disappears once it stops,
  // so Exists and Open then fail for it.
  if (s->markedForDelete) services_.erase(std::wstring(name.begin(), name.end()));
  return true;
}

bool MemoryServiceControl::Delete(ServiceHandle service) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  MemoryService* s = Lookup(service, name);
  if (!s) return false;
  calls_.push_back("Delete " + name);
  // Like the real manager: a stopped service goes at once, a running one once it stops.
  if (s->state == svc::kStopped) {
    services_.erase(std::wstring(name.begin(), name.end()));
  } else {
    s->markedForDelete = true;
  }
  return true;
}

bool MemoryServiceControl::IsMarkedForDelete(ServiceHandle service) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  MemoryService* s = Lookup(service, name);
  return s && s->markedForDelete;
}

void MemoryServiceControl::Close(ServiceHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Erasing an unknown or already closed id has no effect, so a second Close does nothing.
  handles_.erase(reinterpret_cast<uintptr_t>(handle));
}
