// A growing list of separately allocated class names in the form a request's
// far-end list takes (a calloc'd array of texts and its count).
#ifndef HALVET_ENGINE_NAME_LIST_H
#define HALVET_ENGINE_NAME_LIST_H

namespace halvet::engine {

// Owns its names until they are handed over with MoveInto; releases them
// otherwise. Memory failures are reported, never thrown.
class NameList {
 public:
  NameList() = default;
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;
  ~NameList() { Clear(); }

  // Makes room for `more` further names. False when memory runs out; the
  // names held stay.
  bool Reserve(int more);
  // Appends a copy of `name`, growing the array by one slot when it is full.
  // False when memory runs out; the list is then unchanged.
  bool Append(const char* name);
  // Releases every name and the array.
  void Clear();

  int count() const { return count_; }
  char** names() const { return names_; }

  // Hands the array and its count over to *list and *count (whatever they
  // held is overwritten, not released); the list is empty afterwards. An
  // empty list hands over NULL and 0.
  void MoveInto(char*** list, int* count);

 private:
  char** names_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

}  // namespace halvet::engine

#endif
