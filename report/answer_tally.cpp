#include "report/answer_tally.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/ascii_case.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A 64-bit word of text with ASCII a to z made A to Z, eight bytes at once:
// a byte below 128 whose low seven bits are 'a' to 'z' loses its 0x20.
std::uint64_t UpperAsciiWord(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t seven = x & ~kHigh;
  const std::uint64_t fromA = (seven + (0x80 - 'a') * kOnes) & kHigh;      // >= 'a'
  const std::uint64_t pastZ = (seven + (0x80 - 'z' - 1) * kOnes) & kHigh;  // > 'z'
  const std::uint64_t lower = fromA & ~pastZ & ~x;
  return x ^ (lower >> 2);
}

std::uint64_t Mix(std::uint64_t h) {  // splitmix64's finaliser
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  return h;
}

// The text with ASCII letters in upper case, eight bytes at a time, mixed
// so that every bit depends on every byte, as HyperLogLog's registers need.
std::uint64_t FoldedHash(std::string_view text) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    h = (h ^ UpperAsciiWord(word)) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  if (i < text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, text.size() - i);
    h = (h ^ UpperAsciiWord(word)) * 0xff51afd7ed558ccdull;
  }
  return Mix(h);
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// days_from_civil), and back.
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

std::string IsoOfDay(std::int64_t day) {
  int y = 0, m = 0, d = 0;
  CivilFromDays(day, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

std::optional<std::int64_t> DayOfIso(std::string_view iso) {
  if (iso.size() != 10) return std::nullopt;
  int y = 0, m = 0, d = 0;
  std::from_chars(iso.data(), iso.data() + 4, y);
  std::from_chars(iso.data() + 5, iso.data() + 7, m);
  std::from_chars(iso.data() + 8, iso.data() + 10, d);
  return DaysFromCivil(y, m, d);
}

constexpr int kRegisterBits = 14;
constexpr std::size_t kRegisters = std::size_t{1} << kRegisterBits;

}  // namespace

std::optional<double> ReadAnswerNumber(std::string_view answer) {
  answer = TrimBlanks(answer);
  if (answer.empty() || answer.size() > 40) return std::nullopt;
  std::size_t i = 0;
  if (answer[0] == '+' || answer[0] == '-') ++i;
  const std::size_t intStart = i;
  while (i < answer.size() && answer[i] >= '0' && answer[i] <= '9') ++i;
  const bool intDigits = i > intStart;
  bool fracDigits = false;
  if (i < answer.size() && answer[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < answer.size() && answer[i] >= '0' && answer[i] <= '9') ++i;
    fracDigits = i > fracStart;
    if (!fracDigits) return std::nullopt;
  }
  if (i != answer.size() || !intDigits) return std::nullopt;
  const char* first = answer.data() + (answer[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [end, error] = std::from_chars(first, answer.data() + answer.size(), value);
  if (error != std::errc() || end != answer.data() + answer.size()) return std::nullopt;
  return value;
}

PeriodUnit UnitForSpan(std::int64_t days) {
  if (days <= 31) return PeriodUnit::Day;
  if (days <= 183) return PeriodUnit::Week;
  if (days <= 8 * 366) return PeriodUnit::Month;
  return PeriodUnit::Year;
}

// Distinct free-text answers with their counts: exact while there are at
// most capacity, then Space-Saving over that many counters, kept in a
// min-heap by count so the one to give up is at its root. The counters are
// found through an open-addressing table of twice their number (linear
// probing, deletion by backward shift).
class AnswerTally::FreeText {
 public:
  explicit FreeText(std::size_t capacity) : capacity_(capacity), slots_(kSlots) {}

  void Add(std::string_view answer) {
    if (answer.size() > kComparedBytes) answer = answer.substr(0, kComparedBytes);
    const std::uint64_t hash = FoldedHash(answer);
    const auto tag = static_cast<std::uint32_t>(hash);
    std::size_t slot = hash & kMask;
    for (; slots_[slot].counter != 0; slot = (slot + 1) & kMask) {
      if (slots_[slot].tag != tag) continue;
      Counter& c = counters_[slots_[slot].counter - 1];
      // Most repeats are spelt the same: bytes compared at once first.
      if (c.hash != hash || c.text.size() != answer.size() ||
          (std::memcmp(c.text.data(), answer.data(), answer.size()) != 0 && !EqualsIgnoringCase(c.text, answer)))
        continue;
      ++c.count;
      if (estimating_) {
        SiftDown(c.heapPos);
        AddToSketch(hash);
      }
      return;
    }
    if (!estimating_ && counters_.size() < capacity_) {
      counters_.push_back({std::string(answer), hash, 1, 0, counters_.size()});
      slots_[slot] = {tag, static_cast<std::uint32_t>(counters_.size())};
      return;
    }
    if (!estimating_) StartEstimating();
    AddToSketch(hash);
    // The counter with the fewest is given up for the new answer, which
    // takes over its count plus one; that count is how much it may be over.
    const std::size_t victim = heap_[0];
    Remove(victim);
    Counter& c = counters_[victim];
    // A longer answer gets a text of its own size: assign would double the
    // old one's room, and the counters' memory would creep up.
    if (answer.size() > c.text.capacity())
      c.text = std::string(answer);
    else
      c.text.assign(answer);
    c.hash = hash;
    c.overcount = c.count;
    ++c.count;
    slot = hash & kMask;
    while (slots_[slot].counter != 0) slot = (slot + 1) & kMask;
    slots_[slot] = {tag, static_cast<std::uint32_t>(victim + 1)};
    SiftDown(0);
  }

  void Into(QuestionReport& report) const {
    std::vector<std::size_t> order(counters_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::size_t shown = std::min(order.size(), kTopAnswers);
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [this](std::size_t a, std::size_t b) {
                        const Counter& x = counters_[a];
                        const Counter& y = counters_[b];
                        if (x.count != y.count) return x.count > y.count;
                        return x.text < y.text;
                      });
    for (std::size_t i = 0; i < shown; ++i) {
      const Counter& c = counters_[order[i]];
      report.top.push_back({c.text, c.count, c.overcount});
    }
    report.countsExact = !estimating_;
    report.distinct = estimating_ ? std::max<std::uint64_t>(DistinctEstimate(), counters_.size()) : counters_.size();
  }

 private:
  static constexpr std::size_t kSlots = 4096;  // a power of two, at least twice the most counters
  static constexpr std::size_t kMask = kSlots - 1;
  static_assert(kSlots >= 2 * kExactAnswers && (kSlots & kMask) == 0 && kSlots <= (std::size_t{1} << 32));

  struct Counter {
    std::string text;    // the first spelling met
    std::uint64_t hash;  // FoldedHash of it
    std::uint64_t count;
    std::uint64_t overcount;
    std::size_t heapPos;
  };

  // Takes counter i out of the table; the entries after it in its run move
  // back where their probe would now stop short.
  void Remove(std::size_t i) {
    std::size_t hole = counters_[i].hash & kMask;
    while (slots_[hole].counter != i + 1) hole = (hole + 1) & kMask;
    for (std::size_t next = (hole + 1) & kMask; slots_[next].counter != 0; next = (next + 1) & kMask) {
      const std::size_t home = slots_[next].tag & kMask;
      // The entry at next may fill the hole when its home isn't in
      // (hole, next], going round the table.
      const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (between) continue;
      slots_[hole] = slots_[next];
      hole = next;
    }
    slots_[hole] = {};
  }

  void StartEstimating() {
    estimating_ = true;
    registers_.assign(kRegisters, 0);
    heap_.resize(counters_.size());
    for (std::size_t i = 0; i < counters_.size(); ++i) {
      heap_[i] = i;
      counters_[i].heapPos = i;
      AddToSketch(counters_[i].hash);
    }
    for (std::size_t i = heap_.size() / 2; i-- > 0;) SiftDown(i);
  }

  bool Less(std::size_t a, std::size_t b) const { return counters_[heap_[a]].count < counters_[heap_[b]].count; }

  void Swap(std::size_t a, std::size_t b) {
    std::swap(heap_[a], heap_[b]);
    counters_[heap_[a]].heapPos = a;
    counters_[heap_[b]].heapPos = b;
  }

  void SiftDown(std::size_t i) {
    for (;;) {
      const std::size_t l = 2 * i + 1, r = l + 1;
      std::size_t least = i;
      if (l < heap_.size() && Less(l, least)) least = l;
      if (r < heap_.size() && Less(r, least)) least = r;
      if (least == i) return;
      Swap(i, least);
      i = least;
    }
  }

  void AddToSketch(std::uint64_t h) {
    const std::size_t reg = h >> (64 - kRegisterBits);
    const std::uint64_t rest = h << kRegisterBits;
    const auto rank = static_cast<std::uint8_t>(rest == 0 ? 64 - kRegisterBits + 1 : std::countl_zero(rest) + 1);
    if (rank > registers_[reg]) registers_[reg] = rank;
  }

  std::uint64_t DistinctEstimate() const {
    const double m = static_cast<double>(kRegisters);
    double sum = 0;
    std::size_t zeros = 0;
    for (const std::uint8_t r : registers_) {
      sum += std::ldexp(1.0, -r);
      zeros += r == 0;
    }
    // Linear counting while some registers are still empty and it gives
    // under five times their number: there the raw estimate is biased
    // upwards, linear counting is not.
    if (zeros != 0) {
      const double linear = m * std::log(m / static_cast<double>(zeros));
      if (linear <= 5 * m) return static_cast<std::uint64_t>(std::llround(linear));
    }
    const double estimate = 0.7213 / (1 + 1.079 / m) * m * m / sum;
    return static_cast<std::uint64_t>(std::llround(estimate));
  }

  // The low half of a counter's hash (its home slot too, as kSlots fits
  // in it) beside its index + 1; 0 marks an empty slot.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t counter = 0;
  };
  std::size_t capacity_;
  std::vector<Slot> slots_;
  std::vector<Counter> counters_;
  bool estimating_ = false;
  std::vector<std::size_t> heap_;
  std::vector<std::uint8_t> registers_;
};

// Every answer of a question while all of them are numbers: a count per
// distinct value while there are at most kExactNumbers, then per bin.
class AnswerTally::Numbers {
 public:
  bool all() const { return all_; }

  void Add(std::string_view answer) {
    if (!all_) return;
    const std::optional<double> value = ReadAnswerNumber(answer);
    if (!value) {
      all_ = false;
      exact_.clear();
      bins_.clear();
      return;
    }
    const double v = *value;
    if (count_ == 0 || v < min_) min_ = v;
    if (count_ == 0 || v > max_) max_ = v;
    ++count_;
    if (step_ == 0) {
      ++exact_[v];
      if (exact_.size() > kExactNumbers) StartBinning();
      return;
    }
    // A value far from the others widens the bins until its own index fits.
    while (std::fabs((v - origin_) / step_) >= kFarthestBin) Widen();
    ++bins_[Bin(v)];
    while (bins_.size() > kExactNumbers) Widen();
  }

  std::optional<NumberSummary> Summary() const {
    if (!all_ || count_ == 0) return std::nullopt;
    NumberSummary s;
    s.min = min_;
    s.max = max_;
    // The values as (value, count) in order: exact, or the bins' middles.
    std::vector<std::pair<double, std::uint64_t>> values;
    if (step_ == 0) {
      values.assign(exact_.begin(), exact_.end());
    } else {
      for (const auto& [bin, n] : bins_)
        values.emplace_back(std::clamp(origin_ + (static_cast<double>(bin) + 0.5) * step_, min_, max_), n);
      s.exact = false;
      s.binsExact = false;
      s.medianError = step_ / 2;
    }
    const auto nth = [&values](std::uint64_t k) {
      for (const auto& [v, n] : values) {
        if (k < n) return v;
        k -= n;
      }
      return values.back().first;
    };
    s.median = (nth((count_ - 1) / 2) + nth(count_ / 2)) / 2;
    Histogram(values, s);
    return s;
  }

 private:
  // Bins count from the smallest value met before binning, so that values
  // far from 0 get small indexes.
  static constexpr double kFarthestBin = 4e18;  // within an int64_t
  std::int64_t Bin(double v) const { return static_cast<std::int64_t>(std::floor((v - origin_) / step_)); }

  void StartBinning() {
    // A power of two, so that doubling it merges bins pairwise.
    const double wanted = (max_ - min_) / (static_cast<double>(kExactNumbers) / 2);
    step_ = std::ldexp(1.0, static_cast<int>(std::ceil(std::log2(std::max(wanted, 1e-300)))));
    origin_ = min_;
    for (const auto& [v, n] : exact_) bins_[Bin(v)] += n;
    exact_.clear();
    while (bins_.size() > kExactNumbers) Widen();
  }

  void Widen() {
    step_ *= 2;
    std::map<std::int64_t, std::uint64_t> wider;
    for (const auto& [bin, n] : bins_) wider[bin >= 0 ? bin / 2 : (bin - 1) / 2] += n;
    bins_.swap(wider);
  }

  static double NiceWidth(double raw) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 2.5, 5.0, 10.0})
      if (f * magnitude >= raw) return f * magnitude;
    return 10 * magnitude;
  }

  void Histogram(const std::vector<std::pair<double, std::uint64_t>>& values, NumberSummary& s) const {
    bool integers = true;
    for (const auto& [v, n] : values) integers = integers && v == std::floor(v);
    const double span = max_ - min_;
    if (integers && span < 15) {  // one bar per whole number (counted, as min_ + 1 may be min_)
      for (int i = 0; i <= static_cast<int>(span); ++i) {
        const double v = min_ + i;
        s.histogram.push_back({v, v + 1, 0, FormatNumber(v)});
      }
    } else {
      double width = NiceWidth(span > 0 ? span / 10 : 1);
      if (integers) width = std::max(1.0, std::ceil(width));
      const double start = std::floor(min_ / width) * width;
      const auto bins = static_cast<std::size_t>(std::floor((max_ - start) / width)) + 1;
      for (std::size_t i = 0; i < bins; ++i) {
        const double from = start + static_cast<double>(i) * width;
        const double to = from + width;
        std::string label = integers && width > 1 ? FormatNumber(from) + "-" + FormatNumber(to - 1)
                            : integers            ? FormatNumber(from)
                                                  : FormatNumber(from) + "-" + FormatNumber(to);
        s.histogram.push_back({from, to, 0, std::move(label)});
      }
    }
    // Each value in the last bin that starts at or below it: a search, not
    // a division, as bins of values far from 0 may be narrower than a
    // double can tell apart.
    for (const auto& [v, n] : values) {
      std::size_t i = s.histogram.size() - 1;
      while (i > 0 && s.histogram[i].from > v) --i;
      s.histogram[i].count += n;
    }
  }

 public:
  static std::string FormatNumber(double v) {
    char text[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
      std::snprintf(text, sizeof text, "%.0f", v);
    else
      std::snprintf(text, sizeof text, "%.6g", v);
    return text;
  }

 private:
  bool all_ = true;
  std::uint64_t count_ = 0;
  double min_ = 0, max_ = 0;
  std::map<double, std::uint64_t> exact_;
  double step_ = 0;  // 0 while exact
  double origin_ = 0;
  std::map<std::int64_t, std::uint64_t> bins_;
};

struct AnswerTally::Question {
  explicit Question(std::size_t exactAnswers) : text(exactAnswers) {}
  std::uint64_t answered = 0, empty = 0, missing = 0;
  std::vector<std::uint64_t> optionCounts;
  std::uint64_t other = 0;
  FreeText text;
  Numbers numbers;
};

std::size_t ExactAnswersFor(std::size_t freeTextQuestions) {
  if (freeTextQuestions == 0) return kExactAnswers;
  return std::clamp(kAnswerCounters / freeTextQuestions, kFewestExactAnswers, kExactAnswers);
}

std::string FormatReportNumber(double value) { return AnswerTally::Numbers::FormatNumber(value); }

AnswerTally::AnswerTally(ReportInput input) : input_(std::move(input)) {
  std::size_t freeText = 0;
  for (const ReportQuestion& q : input_.questions) freeText += q.kind == ReportKind::FreeText;
  exactAnswers_ = ExactAnswersFor(freeText);
  for (ReportQuestion& q : input_.questions) {
    if (q.kind == ReportKind::YesNo && q.options.empty()) q.options = {{"Y", "Yes"}, {"N", "No"}};
    auto tally = std::make_unique<Question>(exactAnswers_);
    tally->optionCounts.assign(q.options.size(), 0);
    questions_.push_back(std::move(tally));
  }
}

AnswerTally::~AnswerTally() = default;

std::vector<AnswerColumn> AnswerTally::Columns() const {
  std::vector<AnswerColumn> columns;
  for (const ReportQuestion& q : input_.questions) columns.push_back({q.label, q.heading});
  return columns;
}

void AnswerTally::Entry(const AnswerEntry& entry) {
  ++callers_;
  // Entries come in runs of the same date: it is read once per run.
  if (entry.date != lastDate_) {
    lastDate_.assign(entry.date);
    lastDay_ = DayOfIso(IsoDate(entry.date));
  }
  if (lastDay_)
    ++days_[*lastDay_];
  else
    ++undated_;
  for (std::size_t i = 0; i < questions_.size() && i < entry.columns; ++i) {
    Question& t = *questions_[i];
    if (!entry.Has(i)) {
      ++t.missing;
      continue;
    }
    const std::string_view answer = TrimBlanks(entry.Answer(i));
    if (answer.empty()) {
      ++t.empty;
      continue;
    }
    ++t.answered;
    const ReportQuestion& q = input_.questions[i];
    if (q.kind == ReportKind::FreeText) {
      t.text.Add(answer);
      t.numbers.Add(answer);
      continue;
    }
    bool found = false;
    for (std::size_t o = 0; o < q.options.size() && !found; ++o) {
      if (EqualsIgnoringCase(answer, q.options[o].key)) {
        ++t.optionCounts[o];
        found = true;
      }
    }
    if (!found) ++t.other;
  }
}

AnswerReport AnswerTally::Report(std::uint64_t reportedLines) const {
  AnswerReport r;
  r.name = input_.name;
  r.headline = input_.headline;
  r.callers = callers_;
  r.reportedLines = reportedLines;
  r.exactAnswers = exactAnswers_;
  for (std::size_t i = 0; i < questions_.size(); ++i) {
    const Question& t = *questions_[i];
    QuestionReport q;
    q.question = input_.questions[i];
    q.answered = t.answered;
    q.empty = t.empty;
    q.missing = t.missing;
    if (q.question.kind == ReportKind::FreeText) {
      t.text.Into(q);
      q.numbers = t.numbers.Summary();
    } else {
      for (std::size_t o = 0; o < q.question.options.size(); ++o)
        q.options.push_back({q.question.options[o].key, q.question.options[o].text, t.optionCounts[o]});
      q.other = t.other;
    }
    r.questions.push_back(std::move(q));
  }
  TimeReport& time = r.time;
  time.undated = undated_;
  if (days_.empty()) return r;
  const std::int64_t first = days_.begin()->first, last = days_.rbegin()->first;
  time.first = IsoOfDay(first);
  time.last = IsoOfDay(last);
  time.unit = UnitForSpan(last - first + 1);
  // Each period's first day, from the one holding the first day to the one
  // holding the last, empty periods included.
  const auto periodStart = [&time](std::int64_t day) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    switch (time.unit) {
      case PeriodUnit::Day:
        return day;
      case PeriodUnit::Week:  // from Monday; 1970-01-01 was a Thursday
        return day - ((day % 7 + 7 + 3) % 7);
      case PeriodUnit::Month:
        return DaysFromCivil(y, m, 1);
      case PeriodUnit::Year:
        return DaysFromCivil(y, 1, 1);
    }
    return day;
  };
  const auto nextStart = [&time](std::int64_t start) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(start, y, m, d);
    switch (time.unit) {
      case PeriodUnit::Day:
        return start + 1;
      case PeriodUnit::Week:
        return start + 7;
      case PeriodUnit::Month:
        return m == 12 ? DaysFromCivil(y + 1, 1, 1) : DaysFromCivil(y, m + 1, 1);
      case PeriodUnit::Year:
        return DaysFromCivil(y + 1, 1, 1);
    }
    return start + 1;
  };
  auto day = days_.begin();
  for (std::int64_t start = periodStart(first); start <= last; start = nextStart(start)) {
    PeriodCount p;
    p.start = IsoOfDay(start);
    switch (time.unit) {
      case PeriodUnit::Day:
        p.label = p.start;
        break;
      case PeriodUnit::Week:
        p.label = "week of " + p.start;
        break;
      case PeriodUnit::Month:
        p.label = p.start.substr(0, 7);
        break;
      case PeriodUnit::Year:
        p.label = p.start.substr(0, 4);
        break;
    }
    const std::int64_t end = nextStart(start);
    for (; day != days_.end() && day->first < end; ++day) p.callers += day->second;
    time.periods.push_back(std::move(p));
  }
  return r;
}
