#pragma once
// Seeded mutations of a text for fuzz tests: bytes flipped, the text cut
// short, lines inserted (copies of its own lines or random bytes), lines
// removed. The same seed gives the same texts.
#include <random>
#include <string>
#include <vector>

namespace test_support {

class Mutator {
public:
    explicit Mutator(unsigned seed) : m_engine(seed) {}

    std::size_t Below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_engine); }

    // One to four mutations of text.
    std::string Mutate(std::string text)
    {
        for (std::size_t n = 1 + Below(4); n > 0; --n)
            MutateOnce(text);
        return text;
    }

private:
    void MutateOnce(std::string& text)
    {
        const std::size_t at = Below(text.size() + 1);
        switch (Below(5)) {
        case 0:  // flip a byte's bits
            if (!text.empty())
                text[at % text.size()] ^= static_cast<char>(1 + Below(255));
            break;
        case 1:  // cut short
            text.resize(at);
            break;
        case 2: {  // insert a copy of one of its lines at a line start
            const std::vector<std::size_t> starts = LineStarts(text);
            const std::size_t from = starts[Below(starts.size())];
            const std::string line = text.substr(from, text.find('\n', from) - from + 1);
            text.insert(starts[Below(starts.size())], line);
            break;
        }
        case 3: {  // insert a line of random bytes
            std::string line(Below(40), '\0');
            for (char& c : line)
                c = static_cast<char>(Below(256));
            text.insert(LineStarts(text)[Below(LineStarts(text).size())], line + "\r\n");
            break;
        }
        default: {  // remove a line
            const std::vector<std::size_t> starts = LineStarts(text);
            const std::size_t from = starts[Below(starts.size())];
            const std::size_t end = text.find('\n', from);
            text.erase(from, end == std::string::npos ? std::string::npos : end - from + 1);
            break;
        }
        }
    }

    static std::vector<std::size_t> LineStarts(const std::string& text)
    {
        std::vector<std::size_t> starts{0};
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            starts.push_back(at + 1);
        return starts;
    }

    std::mt19937 m_engine;
};

}  // namespace test_support
