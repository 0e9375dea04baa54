#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <memory>

namespace cafe {

// A text written piece by piece into a buffer of its own and made into a QString once: a QString asks at every
// append whether it is shared and must grow, which cost more than writing the characters of a list's cells.
class TextBuilder {
public:
    TextBuilder() = default;
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    qsizetype size() const { return m_size; }
    QStringView view() const { return QStringView(m_data, m_size); }
    QString toString() const { return QString(reinterpret_cast<const QChar*>(m_data), m_size); }
    void clear() { m_size = 0; }

    void add(char16_t c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = c;
    }
    void add(QChar c) { add(c.unicode()); }
    void add(QStringView text)
    {
        char16_t* to = extend(text.size());
        std::memcpy(to, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    }
    // Latin-1 characters.
    void addLatin1(const char* text, qsizetype length)
    {
        char16_t* to = extend(length);
        for (qsizetype i = 0; i < length; ++i)
            to[i] = char16_t(uchar(text[i]));
    }
    // Room for `count` more characters at the end, to be written by the caller.
    char16_t* extend(qsizetype count)
    {
        if (m_capacity - m_size < count)
            grow(count);
        char16_t* at = m_data + m_size;
        m_size += count;
        return at;
    }
    // Back to the first `size` characters.
    void truncate(qsizetype size)
    {
        if (size < m_size)
            m_size = size;
    }

private:
    void grow(qsizetype more)
    {
        const qsizetype capacity = std::max(m_capacity * 2, m_size + more);
        auto larger = std::make_unique<char16_t[]>(size_t(capacity));
        std::memcpy(larger.get(), m_data, size_t(m_size) * sizeof(char16_t));
        m_heap = std::move(larger);
        m_data = m_heap.get();
        m_capacity = capacity;
    }

    static constexpr qsizetype kInline = 256;
    char16_t m_inline[kInline];
    std::unique_ptr<char16_t[]> m_heap;
    char16_t* m_data = m_inline;
    qsizetype m_size = 0;
    qsizetype m_capacity = kInline;
};

} // namespace cafe
