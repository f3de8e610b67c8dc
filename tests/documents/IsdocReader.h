#pragma once
// An ISDOC file read back with QXmlStreamReader into a small tree, for the tests to compare.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <functional>

struct XmlNode {
    QString name;
    QString ns;
    QString text;
    QXmlStreamAttributes attributes;
    QList<XmlNode> children;

    QList<const XmlNode*> all(const QString& childName) const {
        QList<const XmlNode*> out;
        for (const XmlNode& c : children)
            if (c.name == childName)
                out << &c;
        return out;
    }
    const XmlNode* find(const QString& path) const {
        const XmlNode* n = this;
        for (const QString& part : path.split(u'/')) {
            const auto found = n->all(part);
            if (found.isEmpty())
                return nullptr;
            n = found.first();
        }
        return n;
    }
    // The text at a path of child names ("LegalMonetaryTotal/PayableAmount"); "<none>" when absent.
    QString at(const QString& path) const {
        const XmlNode* n = find(path);
        return n ? n->text : QStringLiteral("<none>");
    }
    QStringList childNames() const {
        QStringList out;
        for (const XmlNode& c : children)
            out << c.name;
        return out;
    }
    // Every element below this one (itself included), depth first.
    void forEach(const std::function<void(const XmlNode&)>& f) const {
        f(*this);
        for (const XmlNode& c : children)
            c.forEach(f);
    }
};

// The document element; error holds the reader's complaint when the text is not well-formed XML.
inline XmlNode readXml(const QByteArray& bytes, QString* error, QString* encoding = nullptr) {
    QXmlStreamReader r(bytes);
    XmlNode root;
    QList<XmlNode*> stack;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (encoding)
                *encoding = r.documentEncoding().toString();
            break;
        case QXmlStreamReader::StartElement: {
            XmlNode* parent = stack.isEmpty() ? nullptr : stack.last();
            XmlNode* n = parent ? &parent->children.emplace_back() : &root;
            n->name = r.name().toString();
            n->ns = r.namespaceUri().toString();
            n->attributes = r.attributes();
            stack << n;
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty() && !r.isWhitespace())
                stack.last()->text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            stack.removeLast();
            break;
        default:
            break;
        }
    }
    if (error)
        *error = r.hasError() ? r.errorString() : QString();
    return root;
}
