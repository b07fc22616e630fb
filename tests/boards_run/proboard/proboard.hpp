// The board around ProBoard's questionnaire interpreter, as the harness
// gives it: only the names the interpreter calls, each doing what the
// board does for a caller (screen bytes to a log, keys from a list, the
// user's security and flags, files in the current directory). Ours; none
// of the board's own code is here.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define near
typedef unsigned char byte;
typedef unsigned short word;
#ifndef TRUE
#define TRUE true
#define FALSE false
#endif

// A string that compares without regard to case, as the board's own does.
class String {
 public:
  String() = default;
  String(const char* s) : s_(s ? s : "") {}
  String(char c) : s_(1, c) {}
  String& operator=(const char* s) {
    s_ = s ? s : "";
    return *this;
  }
  String& operator<<(char c) {
    s_ += c;
    return *this;
  }
  void clear() { s_.clear(); }
  int len() const { return static_cast<int>(std::strlen(s_.c_str())); }
  char& operator[](int i) { return s_.data()[i]; }
  operator char*() { return s_.data(); }
  int operator==(const char* o) const { return strcasecmp(s_.c_str(), o) == 0; }
  int operator==(const String& o) const { return strcasecmp(s_.c_str(), o.s_.c_str()) == 0; }
  int operator!=(const char* o) const { return !(*this == o); }
  int operator!=(const String& o) const { return !(*this == o); }

 private:
  std::string s_;
};

enum { fmode_read = 1, fmode_write = 2, fmode_append = 4, fmode_copen = 8, fmode_text = 16 };

// A file in text mode: CR bytes are dropped on reading and Ctrl-Z ends
// it; a line end is written as CR LF.
class File {
 public:
  File() = default;
  File(const char* name, int mode) { open(name, mode); }
  ~File();
  bool open(const char* name, int mode);
  bool readLine(char* s, int max);
  File& operator<<(const char* s);

 private:
  std::FILE* f_ = nullptr;
  bool atEnd_ = false;
};

class FileName {
 public:
  FileName(const char* path, const char* name, const char* ext) : s_(std::string(path) + name + ext) {}
  FileName(const char* name, const char* ext) : s_(std::string(name) + ext) {}
  operator char*() { return s_.data(); }

 private:
  std::string s_;
};

enum { TODAY };
enum { NOW };
class Date {
 public:
  explicit Date(int);
  int operator[](int i) const { return v_[i]; }
 private:
  int v_[3];
};
class Time {
 public:
  explicit Time(int);
  int operator[](int i) const { return v_[i]; }
 private:
  int v_[3];
};
extern const char* months_short[];

enum { READMODE_ALL = 0, READMODE_DIGITS = 1, READMODE_UPFIRST = 2, READMODE_UPALL = 3 };

// The caller's line: what is sent goes to the screen log, keys come from
// the harness's list.
class CallerIo {
 public:
  CallerIo& operator<<(char c);
  CallerIo& operator<<(const char* s);
  void read(char* s, int max, int mode);
  byte wait();
  void wait(char c);
  byte wait(char* s);
  void color(int c);
  void cls();
};
extern CallerIo io;

struct UserFlags {
  unsigned long bits = 0;
  void setflag(int n) { bits |= 1ul << (n - 1); }
  void clearflag(int n) { bits &= ~(1ul << (n - 1)); }
};
struct User {
  char name[36];
  int level;
  UserFlags aFlags;
};
extern User user;

struct Language {
  char questPath[80];
};
extern Language pb_curlang;
extern char syspath[];
extern bool updatemenu;
extern const char* S_PRESS_ENTER_TO_CONTINUE;

typedef void (*MenuFunction)(char*);
extern MenuFunction menufunctions[];

char* form(const char* format, ...);
int strcmpl(const char* a, const char* b);
char* strupr(char* s);
void strip_linefeed(char* s);
void showansasc(char* name);
void shell(char* command);

template <class... Args>
void LOG(Args...) {}

void questionnaire(char* data);
