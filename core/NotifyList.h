#pragma once

#include <algorithm>
#include <functional>
#include <vector>

// The lists registered with a device and the callbacks they gave: notices go to the newest
// registrant first, and a client that leaves during a round is not called afterwards.
template <class Sender, class Notice> class TNotifyList {
public:
    using TEvent = std::function<void(Sender& sender, Notice notice)>;

    // Registers a client (again, as the newest, if it was already there). The reference is valid
    // only until the list changes.
    const TEvent& Add(const void* client, TEvent event)
    {
        Remove(client);
        clients_.push_back({client, std::move(event)});
        return clients_.back().Event;
    }

    // Unregisters a client; the callback it gave, or none when it was not registered.
    TEvent Remove(const void* client)
    {
        auto it = Find(client);
        if (it == clients_.end())
            return {};
        TEvent event = std::move(it->Event);
        clients_.erase(it);
        return event;
    }

    void Notify(Sender& sender, Notice notice) const
    {
        const std::vector<Client> round = clients_;
        for (auto it = round.rbegin(); it != round.rend(); ++it)
            if (Find(it->Key) != clients_.end())
                it->Event(sender, notice);
    }

private:
    struct Client {
        const void* Key;
        TEvent Event;
    };
    auto Find(const void* client) const
    {
        return std::find_if(clients_.begin(), clients_.end(),
                            [client](const Client& c) { return c.Key == client; });
    }
    auto Find(const void* client)
    {
        return std::find_if(clients_.begin(), clients_.end(),
                            [client](const Client& c) { return c.Key == client; });
    }

    std::vector<Client> clients_; // oldest first
};

// Moves a list's registration from the device it was bound to over to another one (or none):
// unregistering and registering send their notices as the device's rules say.
template <class Device, class Event>
void RebindNotifyEvent(Device*& bound, Device* next, const void* client, const Event& event)
{
    if (bound)
        bound->UnRegisterNotifyEvent(client);
    bound = next;
    if (bound)
        bound->RegisterNotifyEvent(client, event);
}
