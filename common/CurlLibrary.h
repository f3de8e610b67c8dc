#pragma once
#include <QString>

#include <curl/curl.h>

// libcurl, loaded when a transfer first needs it instead of being linked: a program that makes no
// transfer maps neither libcurl nor the TLS, LDAP, SSH and IDN libraries behind it, which would
// otherwise be most of the main program's start-up and of its memory. The headers still give the
// types and constants; the functions are taken from the loaded library.
struct CurlLibrary {
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_mime_init) mimeInit;
    decltype(&::curl_mime_addpart) mimeAddpart;
    decltype(&::curl_mime_data) mimeData;
    decltype(&::curl_mime_filedata) mimeFiledata;
    decltype(&::curl_mime_type) mimeType;
    decltype(&::curl_mime_encoder) mimeEncoder;
    decltype(&::curl_mime_free) mimeFree;

    // The library with curl_global_init done, loaded on the first call (from any thread); nullptr
    // when it cannot be loaded or lacks a function, with the reason in loadError().
    static const CurlLibrary* get();
    static QString loadError();
};
