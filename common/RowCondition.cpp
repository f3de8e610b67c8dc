#include "common/RowCondition.h"

#include "common/Db.h"

namespace {

bool isIdentStart(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isIdentChar(QChar c) {
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString opSql(RowCondition::Op op) {
    return RowCondition::opText(op);
}

struct Token {
    enum class Kind { Word, Number, String, Op, LParen, RParen };
    Kind kind;
    QString text; // word, number digits, string value, operator
    bool doubleQuoted = false;
    bool blankBefore = false;
    qsizetype pos = 0; // 0-based position in the source text
};

class Parser {
public:
    Parser(const QString& source, const QStringList& columns) : m_src(source), m_columns(columns) {}

    Result<RowCondition> run(bool withWhere) {
        std::optional<RowCondition> result = parse(withWhere);
        if (!result)
            return Result<RowCondition>::fail(m_error);
        return Result<RowCondition>::ok(std::move(*result));
    }

private:
    std::optional<RowCondition> parse(bool withWhere) {
        if (!tokenize())
            return std::nullopt;
        RowCondition cond;
        if (m_tokens.isEmpty())
            return cond;
        m_at = 0;
        if (withWhere) {
            if (!isWord(peek(), u"where"))
                return fail(QStringLiteral("Podmínka musí začínat slovem where"), peek());
            ++m_at;
            if (atEnd())
                return fail(QStringLiteral("Za slovem where chybí podmínka"), nullptr);
        }
        bool first = true;
        while (!atEnd()) {
            QString joiner;
            if (!first || !withWhere) {
                const Token* t = peek();
                if (isWord(t, u"or"))
                    return fail(QStringLiteral("Spojka OR je povolena jen ve skupině výběru"), t);
                if (!isWord(t, u"and"))
                    return fail(QStringLiteral("Očekávána spojka and"), t);
                joiner = t->text;
                ++m_at;
                if (atEnd())
                    return fail(QStringLiteral("Za spojkou chybí podmínka"), nullptr);
            }
            first = false;
            if (peek()->kind == Token::Kind::LParen) {
                RowCondition::Selection group;
                group.joiner = joiner;
                if (!parseGroup(group))
                    return std::nullopt;
                if (!atEnd())
                    return fail(QStringLiteral("Skupina výběru musí být na konci podmínky"), peek());
                if (!cond.setSelectionGroup(group))
                    return fail(QStringLiteral("Neplatná skupina výběru"), peek());
                break;
            }
            RowCondition::Term term;
            if (!parseTerm(term))
                return std::nullopt;
            term.joiner = joiner;
            if (!cond.addTerm(term))
                return fail(QStringLiteral("Neplatný název sloupce"), nullptr);
        }
        return cond;
    }

    bool parseTerm(RowCondition::Term& term) {
        const Token* t = peek();
        if (t->kind != Token::Kind::Word)
            return failB(QStringLiteral("Očekáván název sloupce"), t);
        if (isWord(t, u"true")) {
            ++m_at;
            term.isTrue = true;
            return true;
        }
        const Token* next = peek(1);
        if (isWord(t, u"month") && next && next->kind == Token::Kind::LParen) {
            m_at += 2;
            const Token* col = peek();
            if (!col || col->kind != Token::Kind::Word)
                return failB(QStringLiteral("Ve funkci MONTH chybí sloupec"), col);
            if (!resolveColumn(col, term.column))
                return false;
            term.writtenColumn = col->text;
            ++m_at;
            const Token* close = peek();
            if (!close || close->kind != Token::Kind::RParen)
                return failB(QStringLiteral("Ve funkci MONTH chybí závorka"), close);
            ++m_at;
            term.month = true;
        } else {
            if (next && next->kind == Token::Kind::LParen)
                return failB(QStringLiteral("Nepovolená funkce: ") + t->text, t);
            if (!resolveColumn(t, term.column))
                return false;
            term.writtenColumn = t->text;
            ++m_at;
        }

        const Token* op = peek();
        if (!op || op->kind != Token::Kind::Op)
            return failB(QStringLiteral("Očekáván operátor porovnání"), op);
        term.op = toOp(op->text);
        term.spaced = op->blankBefore;
        ++m_at;

        const Token* rhs = peek();
        if (!rhs)
            return failB(QStringLiteral("Za operátorem chybí hodnota"), nullptr);
        switch (rhs->kind) {
        case Token::Kind::Number:
            term.rhsKind = RowCondition::Term::Rhs::Integer;
            if (!toInteger(rhs, term.integer))
                return false;
            break;
        case Token::Kind::String:
            term.rhsKind = RowCondition::Term::Rhs::Text;
            term.text = rhs->text;
            term.doubleQuoted = rhs->doubleQuoted;
            break;
        case Token::Kind::Word: {
            const Token* after = peek(1);
            if (after && after->kind == Token::Kind::LParen)
                return failB(QStringLiteral("Nepovolená funkce: ") + rhs->text, rhs);
            term.rhsKind = RowCondition::Term::Rhs::Column;
            if (!resolveColumn(rhs, term.rhsColumn))
                return false;
            term.writtenRhsColumn = rhs->text;
            break;
        }
        default:
            return failB(QStringLiteral("Očekávána hodnota"), rhs);
        }
        ++m_at;
        return true;
    }

    // "(" key = value { or key = value } ")", every test on the same column.
    bool parseGroup(RowCondition::Selection& group) {
        const Token* open = peek();
        ++m_at;
        QString key;
        for (;;) {
            RowCondition::Term test;
            if (!group.tests.isEmpty()) {
                const Token* j = peek();
                if (!isWord(j, u"or"))
                    return failB(QStringLiteral("Ve skupině výběru je povolena jen spojka or"), j);
                test.joiner = j->text;
                ++m_at;
            }
            const Token* col = peek();
            if (!col || col->kind != Token::Kind::Word)
                return failB(QStringLiteral("Ve skupině výběru očekáván název sloupce"), col);
            const Token* op = peek(1);
            if (op && op->kind == Token::Kind::LParen)
                return failB(QStringLiteral("Nepovolená funkce: ") + col->text, col);
            if (!resolveColumn(col, test.column))
                return false;
            test.writtenColumn = col->text;
            if (key.isEmpty())
                key = test.column;
            else if (test.column != key)
                return failB(QStringLiteral("Skupina výběru smí testovat jen jeden sloupec"), col);
            if (!op || op->kind != Token::Kind::Op || op->text != u"=")
                return failB(QStringLiteral("Ve skupině výběru je povolena jen rovnost"), op);
            test.spaced = op->blankBefore;
            m_at += 2;
            const Token* value = peek();
            if (value && value->kind == Token::Kind::Number) {
                test.rhsKind = RowCondition::Term::Rhs::Integer;
                if (!toInteger(value, test.integer))
                    return false;
            } else if (value && value->kind == Token::Kind::String) {
                test.rhsKind = RowCondition::Term::Rhs::Text;
                test.text = value->text;
                test.doubleQuoted = value->doubleQuoted;
            } else {
                return failB(QStringLiteral("Ve skupině výběru očekávána hodnota"), value);
            }
            ++m_at;
            group.tests.append(test);
            const Token* t = peek();
            if (!t)
                return failB(QStringLiteral("Neuzavřená závorka"), open);
            if (t->kind == Token::Kind::RParen) {
                ++m_at;
                return true;
            }
        }
    }

    bool tokenize() {
        const qsizetype n = m_src.size();
        qsizetype i = 0;
        bool blank = false;
        while (i < n) {
            const QChar c = m_src[i];
            if (isBlank(c)) {
                blank = true;
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            t.blankBefore = blank;
            blank = false;
            if (isIdentStart(c)) {
                qsizetype j = i;
                while (j < n && isIdentChar(m_src[j]))
                    ++j;
                t.kind = Token::Kind::Word;
                t.text = m_src.mid(i, j - i);
                i = j;
            } else if (isDigit(c) || (c == u'-' && i + 1 < n && isDigit(m_src[i + 1]))) {
                qsizetype j = i + 1;
                while (j < n && isDigit(m_src[j]))
                    ++j;
                // 1.5, 1e3, 0x1F, 9abc: not a whole number.
                if (j < n && (isIdentChar(m_src[j]) || m_src[j] == u'.'))
                    return failAt(QStringLiteral("Neplatné číslo"), i);
                t.kind = Token::Kind::Number;
                t.text = m_src.mid(i, j - i);
                i = j;
            } else if (c == u'\'' || c == u'"') {
                qsizetype j = i + 1;
                QString value;
                bool closed = false;
                while (j < n) {
                    if (m_src[j] == c) {
                        if (j + 1 < n && m_src[j + 1] == c) {
                            value += c;
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    value += m_src[j];
                    ++j;
                }
                if (!closed)
                    return failAt(QStringLiteral("Neuzavřené uvozovky"), i);
                t.kind = Token::Kind::String;
                t.text = value;
                t.doubleQuoted = c == u'"';
                i = j;
            } else if (c == u'=') {
                t.kind = Token::Kind::Op;
                t.text = QStringLiteral("=");
                ++i;
            } else if (c == u'<' || c == u'>') {
                t.kind = Token::Kind::Op;
                t.text = c;
                ++i;
                if (i < n && (m_src[i] == u'=' || (c == u'<' && m_src[i] == u'>'))) {
                    t.text += m_src[i];
                    ++i;
                }
            } else if (c == u'(') {
                t.kind = Token::Kind::LParen;
                ++i;
            } else if (c == u')') {
                t.kind = Token::Kind::RParen;
                ++i;
            } else {
                return failAt(QStringLiteral("Nepovolený znak '") + c + u'\'', i);
            }
            m_tokens.append(t);
        }
        return true;
    }

    bool resolveColumn(const Token* t, QString& out) {
        for (const QString& c : m_columns) {
            if (c == t->text) {
                out = c;
                return true;
            }
        }
        for (const QString& c : m_columns) {
            if (c.compare(t->text, Qt::CaseInsensitive) == 0) {
                out = c;
                return true;
            }
        }
        return failB(QStringLiteral("Neznámý sloupec: ") + t->text, t);
    }

    bool toInteger(const Token* t, qint64& out) {
        bool ok = false;
        out = t->text.toLongLong(&ok);
        if (!ok)
            return failB(QStringLiteral("Číslo mimo rozsah: ") + t->text, t);
        return true;
    }

    static RowCondition::Op toOp(const QString& s) {
        if (s == u"<>")
            return RowCondition::Op::Ne;
        if (s == u"<")
            return RowCondition::Op::Lt;
        if (s == u">")
            return RowCondition::Op::Gt;
        if (s == u"<=")
            return RowCondition::Op::Le;
        if (s == u">=")
            return RowCondition::Op::Ge;
        return RowCondition::Op::Eq;
    }

    static bool isWord(const Token* t, QStringView word) {
        return t && t->kind == Token::Kind::Word && t->text.compare(word, Qt::CaseInsensitive) == 0;
    }

    const Token* peek(qsizetype ahead = 0) const {
        const qsizetype k = m_at + ahead;
        return k < m_tokens.size() ? &m_tokens[k] : nullptr;
    }
    bool atEnd() const { return m_at >= m_tokens.size(); }

    bool failAt(const QString& message, qsizetype pos) {
        m_error = message + QStringLiteral(" (pozice ") + QString::number(pos + 1) + u')';
        return false;
    }
    bool failB(const QString& message, const Token* t) {
        if (t)
            return failAt(message, t->pos);
        m_error = message + QStringLiteral(" (konec podmínky)");
        return false;
    }
    std::optional<RowCondition> fail(const QString& message, const Token* t) {
        failB(message, t);
        return std::nullopt;
    }

    const QString& m_src;
    const QStringList& m_columns;
    QList<Token> m_tokens;
    qsizetype m_at = 0;
    QString m_error;
};

} // namespace

QString RowCondition::opText(Op op) {
    switch (op) {
    case Op::Eq:
        return QStringLiteral("=");
    case Op::Ne:
        return QStringLiteral("<>");
    case Op::Lt:
        return QStringLiteral("<");
    case Op::Gt:
        return QStringLiteral(">");
    case Op::Le:
        return QStringLiteral("<=");
    case Op::Ge:
        return QStringLiteral(">=");
    }
    return QStringLiteral("=");
}

QString RowCondition::quoteText(const QString& value) {
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

bool RowCondition::isIdentifier(const QString& name) {
    if (name.isEmpty() || !isIdentStart(name[0]))
        return false;
    for (QChar c : name)
        if (!isIdentChar(c))
            return false;
    return true;
}

bool RowCondition::push(Term term, bool upperJoin) {
    term.joiner = upperJoin ? QStringLiteral("AND") : QStringLiteral("and");
    term.spaced = m_spaced;
    return addTerm(term);
}

bool RowCondition::addTerm(const Term& term) {
    if (!term.isTrue) {
        if (!isIdentifier(term.column))
            return false;
        if (!term.writtenColumn.isEmpty() && !isIdentifier(term.writtenColumn))
            return false;
        if (term.rhsKind == Term::Rhs::Column) {
            if (!isIdentifier(term.rhsColumn))
                return false;
            if (!term.writtenRhsColumn.isEmpty() && !isIdentifier(term.writtenRhsColumn))
                return false;
        }
    }
    m_terms.append(term);
    return true;
}

bool RowCondition::addTrue(bool upperJoin) {
    Term t;
    t.isTrue = true;
    return push(t, upperJoin);
}

bool RowCondition::addInteger(const QString& column, Op op, qint64 value, bool upperJoin) {
    Term t;
    t.column = column;
    t.op = op;
    t.rhsKind = Term::Rhs::Integer;
    t.integer = value;
    return push(t, upperJoin);
}

bool RowCondition::addText(const QString& column, Op op, const QString& value, bool upperJoin) {
    Term t;
    t.column = column;
    t.op = op;
    t.rhsKind = Term::Rhs::Text;
    t.text = value;
    return push(t, upperJoin);
}

bool RowCondition::addDate(const QString& column, Op op, const QDate& date, bool upperJoin) {
    if (!date.isValid())
        return false;
    return addText(column, op, date.toString(QStringLiteral("yyyy-MM-dd")), upperJoin);
}

bool RowCondition::addDateTime(const QString& column, Op op, const QDateTime& dateTime, bool upperJoin) {
    if (!dateTime.isValid())
        return false;
    return addText(column, op, dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), upperJoin);
}

bool RowCondition::addMonth(const QString& column, Op op, int month, bool upperJoin) {
    Term t;
    t.column = column;
    t.month = true;
    t.op = op;
    t.rhsKind = Term::Rhs::Integer;
    t.integer = month;
    return push(t, upperJoin);
}

bool RowCondition::addColumn(const QString& column, Op op, const QString& rhsColumn, bool upperJoin) {
    Term t;
    t.column = column;
    t.op = op;
    t.rhsKind = Term::Rhs::Column;
    t.rhsColumn = rhsColumn;
    return push(t, upperJoin);
}

void RowCondition::append(const RowCondition& other) {
    m_terms.append(other.m_terms);
    if (other.m_selection)
        m_selection = other.m_selection;
}

bool RowCondition::setSelection(const QString& keyColumn, const QString& openingValue,
                                const QString& memberColumn, const QStringList& memberValues) {
    if (!isIdentifier(keyColumn) || !isIdentifier(memberColumn) ||
        keyColumn.compare(memberColumn, Qt::CaseInsensitive) != 0)
        return false;
    if (memberValues.isEmpty()) {
        m_selection.reset();
        return true;
    }
    Selection group;
    group.joiner = QStringLiteral("AND");
    Term opening;
    opening.column = keyColumn;
    bool isNumber = false;
    const qint64 n = openingValue.toLongLong(&isNumber);
    if (isNumber && QString::number(n) == openingValue) {
        opening.rhsKind = Term::Rhs::Integer;
        opening.integer = n;
    } else {
        opening.rhsKind = Term::Rhs::Text;
        opening.text = openingValue;
    }
    group.tests.append(opening);
    for (const QString& v : memberValues) {
        Term member;
        member.joiner = QStringLiteral("or");
        member.column = memberColumn;
        member.rhsKind = Term::Rhs::Text;
        member.text = v;
        group.tests.append(member);
    }
    return setSelectionGroup(group);
}

bool RowCondition::setSelectionGroup(const Selection& group) {
    if (group.tests.isEmpty())
        return false;
    for (const Term& t : group.tests) {
        if (t.isTrue || t.month || t.op != Op::Eq || t.rhsKind == Term::Rhs::Column)
            return false;
        if (!isIdentifier(t.column) || (!t.writtenColumn.isEmpty() && !isIdentifier(t.writtenColumn)))
            return false;
        if (t.column.compare(group.tests.first().column, Qt::CaseInsensitive) != 0)
            return false;
    }
    m_selection = group;
    return true;
}

void RowCondition::clearSelection() {
    m_selection.reset();
}

bool RowCondition::isEmpty() const {
    return m_terms.isEmpty() && !m_selection;
}

QString RowCondition::renderTerm(const Term& t) {
    if (t.isTrue)
        return QStringLiteral("true");
    const QString col = t.writtenColumn.isEmpty() ? t.column : t.writtenColumn;
    QString s = t.month ? QStringLiteral("MONTH(") + col + u')' : col;
    s += t.spaced ? u' ' + opText(t.op) + u' ' : opText(t.op);
    switch (t.rhsKind) {
    case Term::Rhs::Column:
        s += t.writtenRhsColumn.isEmpty() ? t.rhsColumn : t.writtenRhsColumn;
        break;
    case Term::Rhs::Integer:
        s += QString::number(t.integer);
        break;
    case Term::Rhs::Text:
        if (t.doubleQuoted) {
            QString v = t.text;
            v.replace(u'"', QStringLiteral("\"\""));
            s += u'"' + v + u'"';
        } else {
            s += quoteText(t.text);
        }
        break;
    }
    return s;
}

namespace {
QString joinerOr(const QString& joiner, const QString& fallback) {
    return joiner.isEmpty() ? fallback : joiner;
}
} // namespace

QString RowCondition::text() const {
    if (isEmpty())
        return {};
    QString s = QStringLiteral(" where ");
    for (qsizetype i = 0; i < m_terms.size(); ++i) {
        if (i > 0)
            s += u' ' + joinerOr(m_terms[i].joiner, QStringLiteral("and")) + u' ';
        s += renderTerm(m_terms[i]);
    }
    if (m_selection) {
        if (!m_terms.isEmpty())
            s += u' ' + joinerOr(m_selection->joiner, QStringLiteral("AND")) + u' ';
        s += u'(';
        for (qsizetype i = 0; i < m_selection->tests.size(); ++i) {
            if (i > 0)
                s += u' ' + joinerOr(m_selection->tests[i].joiner, QStringLiteral("or")) + u' ';
            s += renderTerm(m_selection->tests[i]);
        }
        s += u')';
    }
    return s;
}

QString RowCondition::termsText() const {
    QString s;
    for (const Term& t : m_terms)
        s += u' ' + joinerOr(t.joiner, QStringLiteral("and")) + u' ' + renderTerm(t);
    if (m_selection) {
        s += u' ' + joinerOr(m_selection->joiner, QStringLiteral("AND")) + QStringLiteral(" (");
        for (qsizetype i = 0; i < m_selection->tests.size(); ++i) {
            if (i > 0)
                s += u' ' + joinerOr(m_selection->tests[i].joiner, QStringLiteral("or")) + u' ';
            s += renderTerm(m_selection->tests[i]);
        }
        s += u')';
    }
    return s;
}

QString RowCondition::termSql(const Term& t, QVariantList* binds) {
    if (t.isTrue)
        return QStringLiteral("TRUE");
    QString s = t.month ? QStringLiteral("MONTH(") + sqlIdentifier(t.column) + u')' : sqlIdentifier(t.column);
    s += u' ' + opSql(t.op) + u' ';
    switch (t.rhsKind) {
    case Term::Rhs::Column:
        s += sqlIdentifier(t.rhsColumn);
        break;
    case Term::Rhs::Integer:
        s += u'?';
        if (binds)
            binds->append(QVariant::fromValue<qlonglong>(t.integer));
        break;
    case Term::Rhs::Text:
        s += u'?';
        if (binds)
            binds->append(QVariant(t.text));
        break;
    }
    return s;
}

QString RowCondition::termsSql() const {
    QString s;
    for (const Term& t : m_terms)
        s += QStringLiteral(" AND ") + termSql(t, nullptr);
    if (m_selection) {
        s += QStringLiteral(" AND (");
        for (qsizetype i = 0; i < m_selection->tests.size(); ++i) {
            if (i > 0)
                s += QStringLiteral(" OR ");
            s += termSql(m_selection->tests[i], nullptr);
        }
        s += u')';
    }
    return s;
}

QString RowCondition::whereSql() const {
    if (isEmpty())
        return {};
    // termsSql() starts with " AND "; the first join becomes WHERE.
    return QStringLiteral(" WHERE ") + termsSql().mid(5);
}

QVariantList RowCondition::binds() const {
    QVariantList values;
    for (const Term& t : m_terms)
        termSql(t, &values);
    if (m_selection)
        for (const Term& t : m_selection->tests)
            termSql(t, &values);
    return values;
}

Result<RowCondition> RowCondition::parse(const QString& text, const QStringList& columns) {
    return Parser(text, columns).run(true);
}

Result<RowCondition> RowCondition::parseTerms(const QString& text, const QStringList& columns) {
    return Parser(text, columns).run(false);
}
